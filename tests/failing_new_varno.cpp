// varno with an operator new that fails its Nth call:
//
//   failing_new_varno N COMMAND [ARGUMENTS...]
#include <span>

#include "failing_new.h"
#include "varno/commands.h"

int main(int argc, char** argv) {
  return solvane::test::runFailingAllocation(argc, argv, [](int count, char** args) {
    return solvane::varno::runVarno(std::span<char*>(args + 1, args + count));
  });
}
