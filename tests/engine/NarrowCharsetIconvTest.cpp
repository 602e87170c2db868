// The narrow character set against glibc's iconv, which it must match exactly, substitutions
// included: every code point, every lone or misplaced surrogate, every byte and byte pair, the
// byte sequences whose unreadable first byte is skipped alone, and random texts and bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

#include "IconvNarrow.h"
#include "NarrowCharset.h"

namespace angoka {
namespace {

using testing::IconvFromNarrow;
using testing::IconvIsWholeNarrow;
using testing::IconvToNarrow;

std::string Hex(std::string_view bytes) {
    std::ostringstream out;
    out << std::hex << std::uppercase;
    for (unsigned char b : bytes) out << (b < 0x10 ? " 0" : " ") << static_cast<unsigned>(b);
    return bytes.empty() ? "(none)" : out.str().substr(1);
}

std::string Hex(std::u16string_view text) {
    std::ostringstream out;
    out << std::hex << std::uppercase;
    for (char16_t c : text) out << " U+" << static_cast<unsigned>(c);
    return text.empty() ? "(none)" : out.str().substr(1);
}

// The mismatches of a loop over many inputs: how many, and the first few, so that a wrong
// table reports a handful of lines rather than a million.
class Mismatches {
public:
    template <class Input, class Output>
    void Check(const char* what, const Input& input, const Output& got, const Output& expected) {
        if (got == expected) return;
        if (++count_ <= 10) {
            first_ << what << "(" << Hex(input) << ") gives " << Describe(got) << ", iconv "
                   << Describe(expected) << "\n";
        }
    }
    ~Mismatches() { EXPECT_EQ(count_, 0u) << first_.str(); }

private:
    template <class T>
    static std::string Describe(const T& value) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::size_t>) {
            return std::to_string(value);
        } else {
            return Hex(value);
        }
    }

    std::size_t count_ = 0;
    std::ostringstream first_;
};

std::u16string CodePoint(char32_t c) {
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
            static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// What NarrowUnitCounter gives for `bytes` fed in two pieces cut at `cut`.
std::size_t CountInTwoPieces(std::string_view bytes, std::size_t cut) {
    NarrowUnitCounter counter;
    counter.Feed(bytes.substr(0, cut));
    counter.Feed(bytes.substr(cut));
    return counter.Finish();
}

std::size_t CountByteByByte(std::string_view bytes) {
    NarrowUnitCounter counter;
    for (std::size_t i = 0; i < bytes.size(); ++i) counter.Feed(bytes.substr(i, 1));
    return counter.Finish();
}

// Every way of reading `bytes` compared with iconv: as a whole, whether whole, and counted in
// two pieces cut anywhere and byte by byte.
void CheckBytes(Mismatches& mismatches, std::string_view bytes) {
    const std::u16string expected = IconvFromNarrow(bytes);
    mismatches.Check("FromNarrow", bytes, FromNarrow(bytes), expected);
    mismatches.Check("IsWholeNarrow", bytes, IsWholeNarrow(bytes), IconvIsWholeNarrow(bytes, expected));
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
        mismatches.Check("NarrowUnitCounter", bytes, CountInTwoPieces(bytes, cut), expected.size());
    mismatches.Check("NarrowUnitCounter", bytes, CountByteByByte(bytes), expected.size());
}

TEST(NarrowCharsetAgainstIconv, EveryCodePointAloneAndAmongItsNeighbours) {
    Mismatches mismatches;
    std::u16string run;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const std::u16string text = CodePoint(c);  // a surrogate code point is a lone surrogate
        mismatches.Check("ToNarrow", text, ToNarrow(text), IconvToNarrow(text));
        // Runs of 16 code points: substitutions in the middle of text, again and again.
        run += text;
        if ((c & 0xF) == 0xF) {
            mismatches.Check("ToNarrow", run, ToNarrow(run), IconvToNarrow(run));
            run.clear();
        }
    }
}

// A surrogate pair is one character; a surrogate anywhere else is one '?' by itself.
TEST(NarrowCharsetAgainstIconv, SurrogatesInEveryShortArrangement) {
    const char16_t units[] = {
        u'a',   0x00E9, 0x6697,          // ASCII, a character with no CP932 form, a kanji
        0xD800, 0xDBFF, 0xDC00, 0xDFFF,  // the ends of both halves' ranges
        0xD83D, 0xDE00,                  // U+1F600, no CP932 form
        0xDB40, 0xDC41,                  // U+E0041, a tag character
    };
    constexpr std::size_t kUnits = std::size(units);
    Mismatches mismatches;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t arrangements = 1;
        for (std::size_t i = 0; i < length; ++i) arrangements *= kUnits;
        for (std::size_t n = 0; n < arrangements; ++n) {
            std::u16string text;
            for (std::size_t i = 0, rest = n; i < length; ++i, rest /= kUnits) text += units[rest % kUnits];
            mismatches.Check("ToNarrow", text, ToNarrow(text), IconvToNarrow(text));
            mismatches.Check("FitsNarrow", text, FitsNarrow(text),
                             IconvFromNarrow(IconvToNarrow(text)) == text);
        }
    }
}

TEST(NarrowCharsetAgainstIconv, EveryByteAndBytePair) {
    Mismatches mismatches;
    for (unsigned first = 0; first < 256; ++first) {
        CheckBytes(mismatches, std::string(1, static_cast<char>(first)));
        for (unsigned second = 0; second < 256; ++second)
            CheckBytes(mismatches, std::string{static_cast<char>(first), static_cast<char>(second)});
    }
}

// A byte that begins no character with the byte after it is skipped alone, and reading starts
// again at that next byte, which may begin a character of its own or be cut off at the end.
TEST(NarrowCharsetAgainstIconv, AByteThatBeginsNoCharacterIsSkippedAlone) {
    Mismatches mismatches;
    std::size_t skipped = 0;
    for (unsigned first = 0x80; first < 0x100; ++first) {
        if (IconvFromNarrow(std::string(1, static_cast<char>(first))) != u"?") continue;
        for (unsigned second = 0; second < 256; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            if (IconvFromNarrow(pair).size() == 1) continue;
            ++skipped;
            for (unsigned third = 0; third < 256; ++third)
                CheckBytes(mismatches, pair + static_cast<char>(third));
        }
    }
    EXPECT_GT(skipped, 5000u);  // lead bytes with a bad trail byte, and bytes that are no character
}

TEST(NarrowCharsetAgainstIconv, RandomBytes) {
    std::mt19937 generator(932);
    Mismatches mismatches;
    for (int n = 0; n < 20000; ++n) {
        std::string bytes(generator() % 24, '\0');
        for (char& b : bytes) {
            const unsigned draw = generator();
            // Mostly bytes above ASCII, where the lead bytes and one-byte katakana are.
            b = static_cast<char>(draw % 4 == 0 ? draw >> 8 & 0x7F : 0x80 | (draw >> 8 & 0x7F));
        }
        CheckBytes(mismatches, bytes);
    }
}

TEST(NarrowCharsetAgainstIconv, RandomTexts) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    const Range ranges[] = {
        {0x0000, 0x007F},     // ASCII
        {0x0080, 0x2FFF},     // symbols, most with no CP932 form
        {0x3000, 0x30FF},     // kana
        {0x4E00, 0x9FFF},     // kanji
        {0xD800, 0xDFFF},     // lone surrogates
        {0xE000, 0xFFFF},     // private use, full width and half width
        {0x10000, 0x10FFFF},  // surrogate pairs
        {0xE0000, 0xE007F},   // tag characters
    };
    std::mt19937 generator(932);
    Mismatches mismatches;
    for (int n = 0; n < 20000; ++n) {
        std::u16string text;
        for (std::size_t length = generator() % 16; text.size() < length;) {
            const Range& range = ranges[generator() % std::size(ranges)];
            text += CodePoint(std::uniform_int_distribution<char32_t>(range.first, range.last)(generator));
        }
        const std::string expected = IconvToNarrow(text);
        mismatches.Check("ToNarrow", text, ToNarrow(text), expected);
        mismatches.Check("FitsNarrow", text, FitsNarrow(text), IconvFromNarrow(expected) == text);
    }
}

}  // namespace
}  // namespace angoka
