#pragma once
// Text boxes take an entry when it ends in a carriage return: in a multi-line
// box Enter inserts one, and code that sets a value writes the value followed
// by one so that the change handler takes it at once.

#include <cstdint>
#include <string>
#include <string_view>

namespace chroma {

// Returns the 1-based position of the first carriage return (character 13)
// in text, or 0 when there is none. When the position p is not 0 the text is
// cut to its first p - 1 characters. Positions beyond 32767 are reported as
// 32767 (the text is still cut at the return).
std::int16_t cutAtReturn(std::string& text);

// An entry as a message quotes it: on one line (control characters as '?')
// and at most 40 bytes, cut before a character's continuation bytes, with
// "..." after a cut.
std::string shownInMessage(std::string_view text);

}  // namespace chroma
