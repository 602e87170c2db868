#pragma once
// The narrow character set converted by glibc's iconv, the way the engine converted it before
// it had a table of its own: the reference that NarrowCharset must match for every input. An
// input unit that iconv cannot convert becomes one '?' (a surrogate pair is one unit), and the
// conversion goes on one unit (UTF-16 unit or byte) further.
#include <string>
#include <string_view>

namespace angoka::testing {

std::string IconvToNarrow(std::u16string_view text);
std::u16string IconvFromNarrow(std::string_view bytes);
// Whether `text`, what IconvFromNarrow gives for `bytes`, has no '?' in place of unreadable
// bytes: a '?' byte is always the character '?', so any other '?' stands for bytes it could
// not read.
bool IconvIsWholeNarrow(std::string_view bytes, std::u16string_view text);

}  // namespace angoka::testing
