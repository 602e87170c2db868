/*
 * Streams a source through a conversion into a sink in chunks. It then checks the verdict and that
 * the source is unchanged, and only after that writes the final bytes and commits. Destination
 * picks a descriptor sink or an atomic file sink.
 */
#include "Transfer.h"

#include <cerrno>
#include <vector>

#include "Errors.h"
#include "SystemIo.h"

namespace angoka {

void DescriptorSink::Write(const void* data, std::size_t size) {
    if (fd_ >= 0 && !WriteAll(fd_, data, size, write_)) throw FileError(name_, "write", SystemError(errno));
}

std::unique_ptr<Sink> Destination::Open(const WriteOptions& options) const {
    if (IsDescriptor()) return std::make_unique<DescriptorSink>(fd_, path_, options.writer);
    return std::make_unique<FileSink>(path_, options);
}

Result Transfer(const SourceFile& source, std::uint64_t from, Conversion& conversion, Sink& out,
                const Progress& progress, const std::filesystem::path& cancelled) {
    const std::uint64_t size = source.size();
    // A stream of unknown size reports a total of 0.
    const std::uint64_t total = size == kUnknownSize ? 0 : size;
    std::vector<std::uint8_t> chunk(ChunkFor(size - from));
    progress.Report(from, total);
    for (std::uint64_t done = from; done < size;) {
        if (progress.Cancelled()) return {Outcome::Cancelled, cancelled, {}};
        const std::size_t got = source.ReadAt(done, chunk.data(), chunk.size());
        // Only a stream gives 0 here: a regular file that ends early throws instead.
        if (got == 0) break;  // a stream's end
        conversion.Chunk(chunk.data(), got, out);
        done += got;
        progress.Report(done, total);
    }
    // Checked again so that a cancel during the last chunk never reaches the commit.
    if (progress.Cancelled()) return {Outcome::Cancelled, cancelled, {}};
    if (const Outcome verdict = conversion.Verdict(); verdict != Outcome::Ok)
        return {verdict, source.path(), {}};
    // Runs before Finish and Commit, so a source that changed mid-run throws and its output is
    // never committed.
    source.CheckUnchanged();
    conversion.Finish(out);
    out.Commit();
    return {};
}

}  // namespace angoka
