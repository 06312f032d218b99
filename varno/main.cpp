// varno: compiles VARNO scripts and answers questions about them, for people,
// editors and build systems. Usage: varno COMMAND [ARGUMENTS...]
#include <span>

#include "varno/commands.h"

int main(int argc, char** argv) {
  return solvane::varno::runVarno(std::span<char*>(argv + 1, argv + argc));
}
