#pragma once
// What the .qivg codec's own files share and callers need not see.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Envelope.h"
#include "Nibbles.h"

namespace angoka {

inline constexpr std::uint8_t kCR = '\r';
inline constexpr std::string_view kLineEnd = "\r\n";
// A name line longer than this is not a file name: the file is not a .qivg file. Encryption
// refuses to store a longer name, so that every file written here opens again.
inline constexpr std::size_t kNameLimit = 32 * 1024;

// The last two bytes of a file as they pass, to judge its end: every encryptor ends the
// envelope's last line with CR LF, so a file whose envelope does not end in a line end was cut
// short.
class FileTail {
public:
    void Push(std::uint8_t byte) {
        bytes_[0] = bytes_[1];
        bytes_[1] = byte;
        ++count_;
    }
    // Whether the bytes, under the envelope's shift, end in CR or in CR LF.
    bool EndsEnvelope(int shift) const {
        const std::uint8_t last = ShiftNibbles(bytes_[1], shift);
        const std::uint8_t before = ShiftNibbles(bytes_[0], shift);
        return count_ > 0 && (last == kCR || (last == '\n' && count_ > 1 && before == kCR));
    }

private:
    std::uint8_t bytes_[2] = {0, 0};
    std::uint64_t count_ = 0;
};

}  // namespace angoka
