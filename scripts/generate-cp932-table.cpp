// Writes engine/Cp932Table.inc from glibc's CP932 converter; scripts/generate-cp932-table builds
// and runs it, and says when. It asks iconv about every byte, every byte pair and every Unicode
// code point, and fails on anything the tables cannot say: a reading that takes more than two
// bytes or gives more than one UTF-16 unit, a character that reads but does not write, code
// points dropped in more than one range. The test NarrowCharsetAgainstIconv then compares the
// engine's conversion with iconv's on every input.
#include <gnu/libc-version.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char16_t kNoCharacter = 0xFFFF;
constexpr std::uint8_t kNotLead = 0xFF;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "generate-cp932-table: %s\n", why.c_str());
    std::exit(1);
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// One call of iconv on the whole input: what it wrote, how much input it took, and errno (0 when
// it converted everything).
struct Conversion {
    std::string out;
    std::size_t taken = 0;
    int error = 0;
};

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            Fail(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    Conversion Run(std::string in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = in.data();
        std::size_t srcLeft = in.size();
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        return {std::string(buffer, dst), in.size() - srcLeft, r == static_cast<std::size_t>(-1) ? errno : 0};
    }

private:
    iconv_t cd_;
};

std::string Utf16Le(char32_t c) {
    std::u16string units;
    if (c < 0x10000) {
        units.push_back(static_cast<char16_t>(c));
    } else {
        units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    std::string bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// The one UTF-16 unit in `out`, or kNoCharacter when it holds anything else.
char16_t OneUnit(const std::string& out) {
    if (out.size() != 2) return kNoCharacter;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1])
                                                                          << 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Fail("usage: generate-cp932-table-tool OUTPUT LIBC-PACKAGE-VERSION");
    Converter decoder("UTF-16LE", "CP932");
    Converter encoder("CP932", "UTF-16LE");

    // One-byte codes, and the bytes that lead a two-byte code (iconv wants more input).
    char16_t singleByte[256];
    std::vector<unsigned> leads;
    for (unsigned b = 0; b < 256; ++b) {
        const Conversion c = decoder.Run(std::string(1, static_cast<char>(b)));
        singleByte[b] = kNoCharacter;
        if (c.error == 0 && c.taken == 1 && OneUnit(c.out) != kNoCharacter) {
            singleByte[b] = OneUnit(c.out);
        } else if (c.error == EINVAL && c.taken == 0) {
            leads.push_back(b);
        } else if (c.error != EILSEQ || c.taken != 0) {
            Fail("byte " + Hex(b, 2) + " gives an unexpected result");
        }
        if (b < 0x80 && singleByte[b] != b) Fail("byte " + Hex(b, 2) + " is not ASCII");
    }
    if (leads.size() > kNotLead) Fail("too many lead bytes");

    // Two-byte codes: a lead byte and a trail byte make one character, or iconv refuses the
    // lead byte without taking anything (the trail byte is then read again on its own).
    std::map<unsigned, char16_t> pairs;  // lead << 8 | trail
    unsigned trailFirst = 0xFF;
    unsigned trailLast = 0;
    for (unsigned lead : leads) {
        for (unsigned trail = 0; trail < 256; ++trail) {
            const Conversion c = decoder.Run({static_cast<char>(lead), static_cast<char>(trail)});
            if (c.error == 0 && c.taken == 2 && OneUnit(c.out) != kNoCharacter) {
                if (OneUnit(c.out) < 0x80) Fail("a two-byte code reads as ASCII");
                pairs[lead << 8 | trail] = OneUnit(c.out);
                trailFirst = std::min(trailFirst, trail);
                trailLast = std::max(trailLast, trail);
            } else if (c.error != EILSEQ || c.taken != 0) {
                Fail("bytes " + Hex(lead << 8 | trail, 4) + " give an unexpected result");
            }
        }
    }
    const unsigned trailCount = trailLast - trailFirst + 1;

    // What iconv writes for each code point outside the surrogates: bytes, nothing at all (a
    // character it drops), or an error ('?' in the engine).
    std::map<char32_t, unsigned> encoded;  // code point -> one byte or lead << 8 | trail
    std::vector<char32_t> dropped;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const Conversion r = encoder.Run(Utf16Le(c));
        if (r.error == EILSEQ && r.taken == 0) continue;
        if (r.error != 0) Fail("code point " + Hex(c, 4) + " gives an unexpected result");
        if (r.out.empty()) {
            dropped.push_back(c);
        } else if (r.out.size() <= 2 && c < 0x10000) {
            unsigned code = 0;
            for (char byte : r.out) code = code << 8 | static_cast<unsigned char>(byte);
            encoded[c] = code;
        } else {
            Fail("code point " + Hex(c, 4) + " encodes to more than one character");
        }
    }
    for (char32_t c = 0; c < 0x80; ++c)
        if (!encoded.count(c) || encoded[c] != c) Fail("code point " + Hex(c, 4) + " is not ASCII");
    if (!dropped.empty() &&
        (dropped.front() < 0x10000 || dropped.back() - dropped.front() + 1 != dropped.size()))
        Fail("the dropped code points are not one range beyond U+FFFF");

    // The encoder's table is the decoder's read backwards, the first code of a character
    // winning. A row whose duplicates lose to a later row is entered after all the others.
    std::map<char16_t, std::vector<unsigned>> codesOf;
    for (unsigned b = 0x80; b < 256; ++b)
        if (singleByte[b] != kNoCharacter) codesOf[singleByte[b]].push_back(b);
    for (const auto& [code, c] : pairs) codesOf[c].push_back(code);
    std::vector<unsigned> encodeOrder;
    std::vector<unsigned> yielding;
    for (unsigned lead : leads) {
        bool yields = false;
        for (const auto& [c, codes] : codesOf) {
            const auto chosen = encoded.find(c);
            if (chosen == encoded.end()) Fail("character " + Hex(c, 4) + " reads but does not write");
            for (unsigned code : codes)
                if (code >> 8 == lead && chosen->second > code) yields = true;
        }
        (yields ? yielding : encodeOrder).push_back(lead);
    }
    encodeOrder.insert(encodeOrder.end(), yielding.begin(), yielding.end());
    std::map<char16_t, unsigned> fromRows;
    for (const auto& [c, codes] : codesOf)
        if (codes.front() < 0x100) fromRows[c] = codes.front();
    for (unsigned lead : encodeOrder)
        for (const auto& [code, c] : pairs)
            if (code >> 8 == lead) fromRows.emplace(c, code);
    // What the rows do not give, or give otherwise, is listed.
    std::vector<std::pair<char16_t, unsigned>> extraCodes;
    for (const auto& [c, code] : encoded) {
        const auto fromRow = fromRows.find(static_cast<char16_t>(c));
        if (c >= 0x80 && (fromRow == fromRows.end() || fromRow->second != code))
            extraCodes.emplace_back(static_cast<char16_t>(c), code);
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) Fail(std::string("cannot write ") + argv[1]);
    std::fprintf(
        out,
        "// The CP932 tables of NarrowCharset.cpp. Generated by scripts/generate-cp932-table from the\n"
        "// CP932 converter of glibc %s (Debian package libc6 %s): do not edit, run the script again.\n"
        "#include <cstdint>\n\nnamespace angoka::cp932 {\n\n",
        gnu_get_libc_version(), argv[2]);
    std::fprintf(out,
                 "constexpr char16_t kNoCharacter = 0xFFFF;\nconstexpr std::uint8_t kNotLead = 0xFF;\n\n");
    std::fprintf(
        out,
        "// The character of each one-byte code (0x00-0x7F are ASCII); kNoCharacter for a byte that\n"
        "// is no character or leads a two-byte code.\nconstexpr char16_t kSingleByte[256] = {");
    for (unsigned b = 0; b < 256; ++b)
        std::fprintf(out, "%s%s,", b % 16 ? " " : "\n    ", Hex(singleByte[b], 4).c_str());
    std::fprintf(out,
                 "\n};\n\n// The row of kDoubleByte for each lead byte; kNotLead for any other byte.\n"
                 "constexpr std::uint8_t kLeadRow[256] = {");
    for (unsigned b = 0; b < 256; ++b) {
        const auto row = std::find(leads.begin(), leads.end(), b);
        const unsigned value = row == leads.end() ? kNotLead : static_cast<unsigned>(row - leads.begin());
        std::fprintf(out, "%s%s,", b % 16 ? " " : "\n    ", Hex(value, 2).c_str());
    }
    std::fprintf(out,
                 "\n};\n\n// Two-byte codes: the character of a lead byte's row and a trail byte from "
                 "kTrailFirst on;\n"
                 "// kNoCharacter where the pair is none: the lead byte alone is then no character, and the\n"
                 "// byte after it is read again as the start of the next.\n"
                 "constexpr unsigned kTrailFirst = %s;\nconstexpr unsigned kTrailCount = %u;\n"
                 "constexpr char16_t kDoubleByte[%zu][kTrailCount] = {",
                 Hex(trailFirst, 2).c_str(), trailCount, leads.size());
    for (unsigned lead : leads) {
        std::fprintf(out, "\n    {  // %s", Hex(lead, 2).c_str());
        for (unsigned i = 0; i < trailCount; ++i) {
            const auto pair = pairs.find(lead << 8 | (trailFirst + i));
            std::fprintf(out, "%s%s,", i % 12 ? " " : "\n        ",
                         Hex(pair == pairs.end() ? kNoCharacter : pair->second, 4).c_str());
        }
        std::fprintf(out, "\n    },");
    }
    std::fprintf(
        out,
        "\n};\n\n// Writing a character that has several codes: the one-byte codes, then the rows of these "
        "lead\n"
        "// bytes in this order; the first code met wins.\nconstexpr std::uint8_t kEncodeOrder[%zu] = {",
        encodeOrder.size());
    for (std::size_t i = 0; i < encodeOrder.size(); ++i)
        std::fprintf(out, "%s%s,", i % 16 ? " " : "\n    ", Hex(encodeOrder[i], 2).c_str());
    std::fprintf(out,
                 "\n};\n\n// Codes that the rows above do not give to these characters, or give otherwise: "
                 "characters\n"
                 "// written as a code that reads back as another character.\n"
                 "struct ExtraCode {\n    char16_t character;\n    std::uint16_t code;  // one byte, or lead "
                 "<< 8 | trail\n"
                 "};\nconstexpr ExtraCode kExtraCodes[] = {");
    for (const auto& [c, code] : extraCodes)
        std::fprintf(out, "\n    {%s, %s},", Hex(c, 4).c_str(), Hex(code, code < 0x100 ? 2 : 4).c_str());
    std::fprintf(
        out,
        "\n};\n\n// Code points that are written as nothing at all, not even as '?' (none beyond U+FFFF is\n"
        "// written otherwise).\nconstexpr char32_t kDroppedFirst = %s;\nconstexpr char32_t kDroppedLast = "
        "%s;\n\n"
        "}  // namespace angoka::cp932\n",
        Hex(dropped.empty() ? 1 : dropped.front(), 4).c_str(),
        Hex(dropped.empty() ? 0 : dropped.back(), 4).c_str());
    if (std::fclose(out) != 0) Fail(std::string("cannot write ") + argv[1]);
    std::fprintf(stderr,
                 "generate-cp932-table: %zu one-byte, %zu two-byte codes, %zu extra codes, %zu dropped\n",
                 std::count_if(singleByte, singleByte + 256, [](char16_t c) { return c != kNoCharacter; }),
                 pairs.size(), extraCodes.size(), dropped.size());
}
