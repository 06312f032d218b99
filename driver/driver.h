// The command-line driver: banner, arguments, files, the two callbacks, and the
// order of compiling and writing.
#pragma once

namespace solvane {

// Runs one compilation as the command line asks and returns the exit status.
int runDriver(int argc, char** argv);

}  // namespace solvane
