// The JSON text of a message before it is parsed. Clients written in JavaScript
// send strings of UTF-16 code units as they are, so that a string cut inside a
// surrogate pair arrives as a lone surrogate escape such as "\ud83d", which the
// parser refuses; each becomes the replacement character, as a decoder of
// UTF-16 reads it, and the rest of the message is kept.
#pragma once

#include <string>

namespace solvane::lsp {

// Rewrites each escape of a lone surrogate in `json` as "\ufffd", in place: the
// two escapes have the same length.
void replaceLoneSurrogates(std::string& json);

}  // namespace solvane::lsp
