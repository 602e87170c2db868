#pragma once
// The narrow character set of the envelope: CP932 (Shift-JIS with the Windows extensions),
// whatever the machine's locale, because files move between machines. The conversion is the
// engine's own, from tables made from glibc's converter (Cp932Table.inc), so that every build
// reads and writes exactly what glibc does. A character with no CP932 form becomes '?' (a
// surrogate pair, or a surrogate alone, is one character), and so does each byte that begins no
// character and a character cut off at the end.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace angoka {

std::string ToNarrow(std::u16string_view text);
std::u16string FromNarrow(std::string_view bytes);
// Whether `text` survives the round trip through the narrow character set unchanged.
bool FitsNarrow(std::u16string_view text);
// Whether every byte of `bytes` belongs to a character of the narrow set, so that FromNarrow
// put no '?' in place of any.
bool IsWholeNarrow(std::string_view bytes);

// Counts the UTF-16 units that FromNarrow would give for bytes that arrive in pieces, exactly as
// for all of them at once: a character split between two pieces counts once.
class NarrowUnitCounter {
public:
    void Feed(std::string_view bytes);
    // The count, with whatever incomplete character is left at the end counted as FromNarrow
    // counts it.
    std::size_t Finish();

private:
    std::optional<unsigned char> pending_;  // the lead byte of a character cut off by a piece's end
    std::size_t units_ = 0;
};

}  // namespace angoka
