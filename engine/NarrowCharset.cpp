#include "NarrowCharset.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Cp932Table.inc"

namespace angoka {
namespace {

using cp932::kNoCharacter;

bool IsAscii(char16_t c) {
    return c < 0x80;
}
bool IsAsciiByte(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// The character at the front of `size` bytes (at least one) and how many bytes it takes.
// kNoCharacter for a byte that begins no character, taken alone so that reading starts again
// at the next byte, and for a lead byte cut off at the end, which takes nothing. Inline: the
// reading loops run three times faster with it inlined, which GCC does not do by itself.
struct Read {
    char16_t character;
    std::size_t length;
};

inline Read ReadCharacter(const unsigned char* bytes, std::size_t size) {
    const unsigned char first = bytes[0];
    if (cp932::kSingleByte[first] != kNoCharacter) return {cp932::kSingleByte[first], 1};
    const std::uint8_t row = cp932::kLeadRow[first];
    if (row == cp932::kNotLead) return {kNoCharacter, 1};
    if (size < 2) return {kNoCharacter, 0};
    const unsigned trail = bytes[1] - cp932::kTrailFirst;  // wraps round below the first trail byte
    if (trail >= cp932::kTrailCount) return {kNoCharacter, 1};
    const char16_t character = cp932::kDoubleByte[row][trail];
    return {character, character == kNoCharacter ? std::size_t{1} : std::size_t{2}};
}

// Reads `bytes` into `take`, one call a character or a byte that begins none, and returns how
// many bytes are left at the end: the lead byte of a character cut off there, or none.
template <class Take>
std::size_t ReadAll(std::string_view bytes, Take take) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        const Read read = ReadCharacter(p, left);
        if (read.length == 0) break;
        take(read.character);
        p += read.length;
        left -= read.length;
    }
    return left;
}

// The code of every character below U+10000 outside ASCII, 0 for one that has none: the
// reading tables backwards, made at first use.
std::vector<std::uint16_t> MakeCodes() {
    std::vector<std::uint16_t> codes(0x10000, 0);
    const auto add = [&codes](char16_t c, unsigned code) {
        if (codes[c] == 0) codes[c] = static_cast<std::uint16_t>(code);
    };
    for (unsigned b = 0x80; b < 0x100; ++b)
        if (cp932::kSingleByte[b] != kNoCharacter) add(cp932::kSingleByte[b], b);
    for (const unsigned lead : cp932::kEncodeOrder) {
        const auto& row = cp932::kDoubleByte[cp932::kLeadRow[lead]];
        for (unsigned i = 0; i < cp932::kTrailCount; ++i)
            if (row[i] != kNoCharacter) add(row[i], lead << 8 | (cp932::kTrailFirst + i));
    }
    for (const auto& extra : cp932::kExtraCodes) codes[extra.character] = extra.code;
    return codes;
}

const std::vector<std::uint16_t>& Codes() {
    static const std::vector<std::uint16_t> codes = MakeCodes();
    return codes;
}

bool IsHighSurrogate(char16_t c) {
    return (c & 0xFC00) == 0xD800;
}
bool IsLowSurrogate(char16_t c) {
    return (c & 0xFC00) == 0xDC00;
}

}  // namespace

std::string ToNarrow(std::u16string_view text) {
    if (std::all_of(text.begin(), text.end(), IsAscii)) return std::string(text.begin(), text.end());
    const std::vector<std::uint16_t>& codes = Codes();
    std::string out(text.size() * 2, '\0');  // at most two bytes a unit
    char* next = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsAscii(c)) {
            *next++ = static_cast<char>(c);
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // A character beyond U+FFFF: none has a code, and a few are dropped without a trace.
            const char32_t codePoint = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            if (codePoint < cp932::kDroppedFirst || codePoint > cp932::kDroppedLast) *next++ = '?';
        } else if (const std::uint16_t code = codes[c]; code == 0) {
            *next++ = '?';  // no code, or half of a surrogate pair alone
        } else {
            if (code > 0xFF) *next++ = static_cast<char>(code >> 8);
            *next++ = static_cast<char>(code & 0xFF);
        }
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return out;
}

std::u16string FromNarrow(std::string_view bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), IsAsciiByte))
        return std::u16string(bytes.begin(), bytes.end());
    std::u16string text(bytes.size(), u'\0');  // at most one unit a byte
    char16_t* next = text.data();
    const std::size_t cutOff =
        ReadAll(bytes, [&next](char16_t c) { *next++ = c == kNoCharacter ? u'?' : c; });
    if (cutOff > 0) *next++ = u'?';
    text.resize(static_cast<std::size_t>(next - text.data()));
    return text;
}

bool FitsNarrow(std::u16string_view text) {
    return FromNarrow(ToNarrow(text)) == text;
}

bool IsWholeNarrow(std::string_view bytes) {
    bool whole = true;
    const std::size_t cutOff = ReadAll(bytes, [&whole](char16_t c) { whole = whole && c != kNoCharacter; });
    return whole && cutOff == 0;
}

void NarrowUnitCounter::Feed(std::string_view bytes) {
    if (bytes.empty()) return;
    if (pending_) {
        // The cut-off lead byte and the first byte of this piece: one character, or a '?' for
        // the lead byte alone and the first byte read again.
        const unsigned char pair[2] = {*pending_, static_cast<unsigned char>(bytes[0])};
        bytes.remove_prefix(ReadCharacter(pair, 2).length - 1);
        ++units_;
        pending_.reset();
    }
    const std::size_t left = ReadAll(bytes, [this](char16_t) { ++units_; });
    if (left > 0) pending_ = static_cast<unsigned char>(bytes.back());
}

std::size_t NarrowUnitCounter::Finish() {
    if (pending_) ++units_;
    pending_.reset();
    return units_;
}

}  // namespace angoka
