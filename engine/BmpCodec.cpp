/*
 * Puts a fixed bitmap header in front of a file's bytes and takes it off again, both through one
 * copy routine. Wrapping copies from offset 0 after the header; extracting copies from offset 118
 * with no prefix. The header bytes are decoded once from their hex text and shared by wrapping and
 * by the check that a file begins with them. CheckBmpToExtract and BeginsWithBmpHeader only open
 * and read the source, writing nothing.
 */
#include "BmpCodec.h"

#include <vector>

#include "Errors.h"
#include "HexText.h"
#include "SourceFile.h"
#include "Transfer.h"

namespace angoka {

// The 118 bytes, 40 to a line.
const char16_t kBmpHeaderHex[] =
    u"424D7658020000000000760000002800000080020000E0010000010004000000000000580200CE0E"
    u"0000C40E0000000000000000000000000000FFFFFF005B001D00F9BF2C0000001100000004000000"
    u"00000000000000000000000000000000A000AA7F000000009C005B0058005B00B800A87F0000";

const std::array<std::uint8_t, kBmpHeaderSize>& BmpHeader() {
    // A function-local static, so the decoding runs once, on first use.
    static const auto header = [] {
        // 236 hex digits plus the terminating null make 237 units.
        static_assert(sizeof(kBmpHeaderHex) / sizeof(char16_t) == 2 * kBmpHeaderSize + 1);
        std::string bytes;
        HexToBytes(kBmpHeaderHex, bytes);
        std::array<std::uint8_t, kBmpHeaderSize> array{};
        std::copy(bytes.begin(), bytes.end(), array.begin());
        return array;
    }();
    return header;
}

namespace {

// Opens the source; one shorter than `offset` is refused with `shorter`.
Result OpenAtLeast(std::shared_ptr<SourceFile>& in, const Source& source, std::uint64_t offset,
                   Outcome shorter) {
    // An open failure is passed back unchanged.
    if (Result r = source.Open(in); !r.ok()) return r;
    // Only a size below offset is refused: with offset 118, a 100-byte file gives `shorter`, while
    // a 118-byte file passes and extracts to nothing. Offset 0 never refuses.
    if (in->size() < offset) return {shorter, source.path(), {}};
    return {};
}

// Every chunk as it is.
class Copy : public Conversion {
public:
    // Chunks go to the sink unchanged.
    void Chunk(const std::uint8_t* data, std::size_t size, Sink& out) override { out.Write(data, size); }
};

// Copies the source from `offset` to the end after `prefix`, chunk by chunk, into a new file
// that replaces the destination only when complete.
Result CopyAfter(const Source& source, const Destination& destination, std::uint64_t offset,
                 std::string_view prefix, Outcome shorter, const Progress& progress,
                 const WriteOptions& output) {
    return Guarded([&] {
        std::shared_ptr<SourceFile> in;
        if (Result r = OpenAtLeast(in, source, offset, shorter); !r.ok()) return r;
        const std::unique_ptr<Sink> out = destination.Open(WithSourceMode(output, *in));
        // The prefix precedes every source byte; extraction passes none.
        out->Write(prefix.data(), prefix.size());
        Copy copy;
        // Copying starts at `offset`, so extraction skips the header bytes.
        return Transfer(*in, offset, copy, *out, progress, destination.path());
    });
}

}  // namespace

Result WrapBmp(const Source& source, const Destination& destination, const Progress& progress,
               const WriteOptions& output) {
    const auto& header = BmpHeader();
    // Offset 0 with Ok as `shorter` means no source is too short to wrap.
    return CopyAfter(source, destination, 0,
                     std::string_view(reinterpret_cast<const char*>(header.data()), header.size()),
                     Outcome::Ok, progress, output);
}

Result ExtractBmp(const Source& source, const Destination& destination, const Progress& progress,
                  const WriteOptions& output) {
    // No prefix, and sources under 118 bytes give BmpTooShort.
    return CopyAfter(source, destination, kBmpHeaderSize, {}, Outcome::BmpTooShort, progress, output);
}

Result CheckBmpToExtract(const Source& source) {
    std::shared_ptr<SourceFile> in;
    // The opened source is dropped on return; only the outcome matters.
    return OpenAtLeast(in, source, kBmpHeaderSize, Outcome::BmpTooShort);
}

bool BeginsWithBmpHeader(const Source& source) {
    try {
        std::shared_ptr<SourceFile> in;
        // A source that will not open or holds fewer than 118 bytes is not wrapped.
        if (!source.Open(in).ok() || in->size() < kBmpHeaderSize) return false;
        std::array<std::uint8_t, kBmpHeaderSize> head{};
        in->ReadAt(0, head.data(), head.size());
        // All 118 bytes must match the header exactly.
        return head == BmpHeader();
    } catch (const FileError&) {
        return false;
    }
}

}  // namespace angoka
