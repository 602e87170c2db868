/*
 * Uses glibc iconv as a reference for the narrow character set, converting between CP932 and
 * UTF-16LE with char16_t units packed into bytes by hand. Converter::Run applies one substitution
 * rule for both directions: each unit iconv rejects or finds cut off is skipped and replaced by
 * '?'. IconvIsWholeNarrow judges a conversion whole by comparing counts of '?'.
 */
#include "IconvNarrow.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace angoka::testing {
namespace {

// A high surrogate followed by a low one, in UTF-16LE bytes.
bool IsSurrogatePair(const char* units) {
    // In UTF-16LE the high byte of a unit sits at the odd offset; masking it with 0xFC picks out
    // 0xD8–0xDB for a high surrogate and 0xDC–0xDF for a low one.
    const auto high = static_cast<unsigned char>(units[1]);
    const auto low = static_cast<unsigned char>(units[3]);
    return (high & 0xFC) == 0xD8 && (low & 0xFC) == 0xDC;
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure as (iconv_t)-1, not as null.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; an input unit that cannot be converted, or is cut off at the end, is
    // skipped by `unitSize` bytes and `question` ('?' in the target encoding) stands in its place.
    std::string Run(std::string_view in, std::size_t unitSize, std::string_view question) {
        // The converters are static and shared across calls, so the shift state is reset before
        // each one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() * 2 + 8, '\0');  // grows when iconv says E2BIG
        auto* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t done = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + done;
            std::size_t dstLeft = out.size() - done;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            done = out.size() - dstLeft;
            // Any result other than -1 means all of the input was converted.
            if (r != static_cast<std::size_t>(-1)) break;
            // Out of room: grow the buffer and carry on from where iconv stopped; done already
            // counts what it wrote.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // Skips one unit, or four bytes for a rejected surrogate pair, so U+1F600 gives one
            // '?' rather than two; a CP932 lead byte with a bad trail byte skips only the lead,
            // and reading resumes at the trail byte.
            std::size_t skip = std::min(unitSize, srcLeft);
            if (unitSize == 2 && srcLeft >= 4 && IsSurrogatePair(src)) skip = 4;
            src += skip;
            srcLeft -= skip;
            // Makes room for the '?' when the buffer is too full to hold it.
            if (out.size() - done < question.size()) out.resize(out.size() * 2);
            std::copy(question.begin(), question.end(), out.begin() + static_cast<std::ptrdiff_t>(done));
            done += question.size();
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string IconvToNarrow(std::u16string_view text) {
    static Converter converter("CP932", "UTF-16LE");
    std::string in(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        in[2 * i] = static_cast<char>(text[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return converter.Run(in, 2, "?");
}

std::u16string IconvFromNarrow(std::string_view bytes) {
    static Converter converter("UTF-16LE", "CP932");
    // '?' in UTF-16LE is the two bytes 0x3F 0x00.
    const std::string out = converter.Run(bytes, 1, std::string_view("?\0", 2));
    std::u16string text(out.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    }
    return text;
}

bool IconvIsWholeNarrow(std::string_view bytes, std::u16string_view text) {
    // Whole when every '?' in the text comes from a '?' byte: "a\x81" gives "a?", which is 1
    // against 0, so not whole; "a?b" is 1 against 1, so whole.
    return std::count(text.begin(), text.end(), u'?') == std::count(bytes.begin(), bytes.end(), '?');
}

}  // namespace angoka::testing
