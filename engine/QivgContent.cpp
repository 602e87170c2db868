// The write step of decryption: the content after the marker, streamed from the file the open
// step kept open and turned into bytes as it passes (ContentDecoder).
#include "ContentDecoder.h"
#include "QivgCodec.h"
#include "QivgFormat.h"
#include "SourceFile.h"
#include "Transfer.h"

namespace angoka {
namespace {

// The payload's raw bytes into the content's bytes, written as the decoder's buffer fills. The
// last two bytes are kept for a stream, whose end the open step could not see.
class DecryptConversion : public Conversion {
public:
    DecryptConversion(const OpenedQivg& opened, Sink& out)
        : decoder_(
              opened.envelopeShift,
              [&out](const std::uint8_t* data, std::size_t size) { out.Write(data, size); },
              ChunkFor((opened.source->size() - opened.payloadOffset) / 2)),
          shift_(opened.envelopeShift),
          endChecked_(opened.endChecked) {}

    void Chunk(const std::uint8_t* data, std::size_t size, Sink&) override {
        decoder_.Feed(data, size);
        for (std::size_t i = size > 2 ? size - 2 : 0; i < size; ++i) tail_.Push(data[i]);
    }
    Outcome Verdict() override {
        if (!endChecked_ && !tail_.EndsEnvelope(shift_)) return Outcome::Truncated;
        return decoder_.Verdict();
    }
    void Finish(Sink&) override { decoder_.Flush(); }
    std::uint64_t written() const { return decoder_.written(); }

private:
    ContentDecoder decoder_;
    const int shift_;
    const bool endChecked_;
    FileTail tail_;
};

// Ok only when all of the content was good and the file is still the one that was opened.
Result DecodeContent(const OpenedQivg& opened, DecryptConversion& conversion, Sink& out,
                     const Progress& progress, const std::filesystem::path& cancelled) {
    opened.source->CheckUnchanged();  // the caller may have taken its time since the open step
    return Transfer(*opened.source, opened.payloadOffset, conversion, out, progress, cancelled);
}

}  // namespace

Result WriteQivg(const OpenedQivg& opened, const Destination& output, const Progress& progress,
                 const WriteOptions& options) {
    if (!opened.result.ok()) return opened.result;
    return Guarded([&] {
        const std::unique_ptr<Sink> out = output.Open(WithSourceMode(options, *opened.source));
        DecryptConversion conversion(opened, *out);
        return DecodeContent(opened, conversion, *out, progress, output.path());
    });
}

Result CheckQivg(const OpenedQivg& opened, const Progress& progress, std::uint64_t* contentBytes) {
    if (contentBytes) *contentBytes = 0;
    if (!opened.result.ok()) return opened.result;
    return Guarded([&] {
        DescriptorSink nowhere(-1, {});
        DecryptConversion conversion(opened, nowhere);
        const Result result =
            DecodeContent(opened, conversion, nowhere, progress, opened.request.source.path());
        if (contentBytes) *contentBytes = conversion.written();
        return result;
    });
}

}  // namespace angoka
