// SolvaneCompile with an operator new that fails its Nth call:
//
//   failing_new_compile N <input text file> <output binary file> [listfile]
#include "driver/driver.h"
#include "failing_new.h"

int main(int argc, char** argv) {
  return solvane::test::runFailingAllocation(argc, argv, solvane::runDriver);
}
