// The command-line driver: banner, arguments, files, the two callbacks, and the
// order of compiling and writing.
#pragma once

namespace solvane {

// What SolvaneCompile and SolvaneDump print when memory runs out, the run then
// ending with status 1.
inline constexpr char kOutOfMemory[] = "Cannot allocate memory\n";

// Runs one compilation as the command line asks and returns the exit status.
int runDriver(int argc, char** argv);

}  // namespace solvane
