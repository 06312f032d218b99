// An operator new that fails its Nth call, for test programs of their own (it
// replaces every allocation of the program it is linked into), so that a test
// can make every allocation of a run fail in turn:
//
//   PROGRAM N ARGUMENTS...
//
// The count starts when main does. A run that reports success after its
// allocation failed ends with status 3 instead, so that a swallowed failure
// cannot pass for a clean run; a run with fewer than N allocations is an
// ordinary run.
#pragma once

namespace solvane::test {

// Runs `run` on the program name and ARGUMENTS, with allocation N failing.
int runFailingAllocation(int argc, char** argv, int (*run)(int argc, char** argv));

}  // namespace solvane::test
