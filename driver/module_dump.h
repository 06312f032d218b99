// What SolvaneDump prints for a module that the reader accepted, for a module
// that came without its source. The output has four blocks:
//
//   code words: 8
//   constants: 4
//   entry points: 3
//
//   constants:
//     000000 ""
//     000001 "a(0)"
//   ...
//
//   entry points:
//     000003 b
//   ...
//
//   code:
//           000000 06 000001 Noop
//   a
//           000001 02 000001 FetchConstant "a(0)"
//   ...
//
// Counts are decimal. Constant indexes and entry-point addresses are six
// hexadecimal digits, as in the operand field of the code lines that refer to
// them. Constant texts are shown in full between double quotes, with C-style
// escapes for backslashes, quotes and control characters, so that each stays on
// one line. Code lines have the listing's fields and mnemonics (a FetchConstant
// shows its text cut to the listing's width, escaped as above and quoted, and a
// cut one goes on with `... (constant 000003)`, the index under which the
// constants show it whole; a call shows the
// name of the first entry point at its target, escaped, and cut to 255 bytes),
// and every entry point's name stands on a line of its own before the word at
// its address.
//
// The time and memory taken grow with the module's size alone: no text is
// copied whole, and no line repeats more than a few hundred bytes of one.
#pragma once

#include <cstdio>

#include "output/module_reader.h"

namespace solvane {

// Writes the dump to `out`; false if the stream reported an error.
bool dumpModule(std::FILE* out, const Module& module);

}  // namespace solvane
