#pragma once
// A source file read in chunks. It is opened once, without blocking, and its type is checked
// on the descriptor, so a FIFO or device put at the path can never hang a run; the size, the
// modification and change times and the identity taken at opening let a run notice a file that changed
// under it (shrank, grew, was replaced or removed) instead of writing a wrong result.
//
// A stream (standard input, a pipe) is a source too: it is read once, in order, and its first
// kStreamHead bytes are kept, so that the open step and the settings finder can look at the head
// as often as they need before the rest streams past. Memory stays flat whatever its length.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "CodecTypes.h"
#include "Errors.h"

namespace angoka {

// The bytes of a stream that are kept: more than the open step of a .qivg file and the settings
// finder ever read (the header, the longest password and name lines, the payload's first bytes).
inline constexpr std::size_t kStreamHead = 128 * 1024;
// The size of a stream that goes on past its head: larger than any offset.
inline constexpr std::uint64_t kUnknownSize = UINT64_MAX;

class SourceFile {
public:
    SourceFile();
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Ok, SourceMissing (nothing there, or not a regular file) or IoError.
    Result Open(const std::filesystem::path& path);
    // Takes the stream `fd` (which stays the caller's to close), named `name` in messages, and
    // reads its head. `cancel` stops a read that waits for bytes: FileError with ECANCELED.
    // Ok, Cancelled or IoError.
    Result OpenStream(int fd, std::filesystem::path name, const std::atomic<bool>* cancel);

    const std::filesystem::path& path() const { return path_; }
    // The size taken at opening; for a stream, its size once it ended within its head, else
    // kUnknownSize.
    std::uint64_t size() const { return size_; }
    bool IsStream() const { return stream_ != nullptr; }
    // The permission bits, which a file made from this one takes over (none for a stream).
    unsigned mode() const { return mode_; }

    // Reads up to `size` bytes at `offset`, never past the size taken at opening; fewer only at
    // that end. A file that ends sooner has shrunk: FileError with Errc::SourceChanged. A stream
    // gives its kept head at any offset, and after it only the next bytes in order (0 at its
    // end); an offset behind them fails with ESPIPE.
    std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
    // Throws FileError with Errc::SourceChanged when the file is no longer the one opened: its
    // size, modification time or change time differ, or the path names another file or none.
    // A stream cannot change under its reader.
    void CheckUnchanged() const;

private:
    class Stream;

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    unsigned mode_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec modified_{};
    timespec changed_{};
    std::unique_ptr<Stream> stream_;
};

// What a file operation reads: a file named by its path, opened by the operation, or a stream
// that the caller opened once and every step shares.
class Source {
public:
    Source() = default;
    Source(std::filesystem::path path) : path_(std::move(path)) {}  // NOLINT: any path is a source
    explicit Source(std::shared_ptr<SourceFile> stream) : path_(stream->path()), stream_(std::move(stream)) {}

    // The file, or the stream's name, for messages.
    const std::filesystem::path& path() const { return path_; }
    // The file opened anew, or the shared stream: Ok, or why the file cannot be read.
    Result Open(std::shared_ptr<SourceFile>& file) const;

private:
    std::filesystem::path path_;
    std::shared_ptr<SourceFile> stream_;
};

// For tests: `hook` runs before every read of every source file (a test sets its cancel flag
// there, to stop a run between two reads); empty: nothing runs.
void SetSourceReadHookForTesting(std::function<void()> hook);

// The options for an output made from `source`: a new file takes the source's permission
// bits (as gzip and zstd do), unless the caller chose others or the source is a stream.
inline WriteOptions WithSourceMode(WriteOptions options, const SourceFile& source) {
    if (!options.newFileMode && !source.IsStream()) options.newFileMode = source.mode() & 0777;
    return options;
}

// The outcome for a failed file operation: DestinationExists, DestinationIsFolder and
// DestinationNotFile for what the output policy refuses, Cancelled for a wait on a stream that
// was stopped, IoError for the rest.
Result IoFailure(const FileError& error);

}  // namespace angoka
