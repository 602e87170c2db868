/*
 * Reads a source in one of two ways: a regular file by offset with pread, or a stream whose first
 * kStreamHead bytes are kept in memory and whose later bytes are read once, in order. Open checks
 * the type on the descriptor and records the size, permission bits, device, inode and both times.
 * CheckUnchanged compares those values after the content has been read, so a file rewritten or
 * replaced mid-run is noticed. OpenStream reads the head at once, which is why a stream's size is
 * known only when it ends within that head. IoFailure turns a thrown FileError into an outcome.
 */
#include "SourceFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Errors.h"

namespace angoka {

// A stream's kept head and how far it has been read. Reads past the head come straight from the
// descriptor, in order.
class SourceFile::Stream {
public:
    Stream(int fd, const std::atomic<bool>* cancel) : fd_(fd), cancel_(cancel) {}

    // Reads the head: true when the stream ended within it.
    bool ReadHead(const std::filesystem::path& name) {
        head_.resize(kStreamHead);
        std::size_t kept = 0;
        // One read may give fewer bytes than asked for, so this loop gathers until the head is
        // full or the stream ends. A 10-byte pipe leaves a 10-byte head with ended_ set.
        while (kept < head_.size()) {
            const std::size_t got = Next(name, head_.data() + kept, head_.size() - kept);
            if (got == 0) break;
            kept += got;
        }
        head_.resize(kept);
        // Asks to release the unused part of the 128 KiB buffer when the stream was shorter than
        // the head.
        head_.shrink_to_fit();
        read_ = kept;
        return ended_;
    }
    std::size_t headSize() const { return head_.size(); }

    std::size_t ReadAt(const std::filesystem::path& name, std::uint64_t offset, std::uint8_t* data,
                       std::size_t size) {
        std::size_t done = 0;
        // A read that straddles the head's end is split. For example, offset headSize-10 with size
        // 100 copies 10 bytes from memory and takes the other 90 from the descriptor.
        if (offset < head_.size()) {
            done = static_cast<std::size_t>(std::min<std::uint64_t>(size, head_.size() - offset));
            std::memcpy(data, head_.data() + offset, done);
            offset += done;
        }
        if (done == size || (ended_ && offset >= read_)) return done;
        // A stream cannot seek, so only the byte right after those already taken can come from the
        // descriptor. Any other offset past the head fails.
        if (offset != read_) throw FileError(name, "read", SystemError(ESPIPE));
        while (done < size) {
            const std::size_t got = Next(name, data + done, size - done);
            if (got == 0) break;
            done += got;
            read_ += got;
        }
        return done;
    }

private:
    // How often a wait for bytes looks at the stop request: a signal that comes just before the
    // wait begins interrupts nothing, so the flag is what counts.
    static constexpr int kStopCheckMs = 50;

    // The next bytes, as many as one read gives; 0 at the end.
    std::size_t Next(const std::filesystem::path& name, std::uint8_t* data, std::size_t size) {
        // Once the end has been seen, later reads give 0 without touching the descriptor.
        if (ended_) return 0;
        for (;;) {
            if (cancel_ && cancel_->load()) throw FileError(name, "read", SystemError(ECANCELED));
            pollfd ready{fd_, POLLIN, 0};
            // The wait times out every kStopCheckMs, so the cancel flag is looked at again even
            // when no bytes ever come.
            if (::poll(&ready, 1, kStopCheckMs) == 0) continue;
            const ssize_t got = ::read(fd_, data, size);
            // EAGAIN arises on a nonblocking descriptor whose readiness gave no bytes. Both EAGAIN
            // and EINTR simply wait again.
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got < 0) throw FileError(name, "read", SystemError(errno));
            ended_ = got == 0;
            return static_cast<std::size_t>(got);
        }
    }

    const int fd_;
    const std::atomic<bool>* cancel_;
    std::vector<std::uint8_t> head_;
    std::uint64_t read_ = 0;  // bytes taken from the descriptor
    bool ended_ = false;
};

SourceFile::SourceFile() = default;

SourceFile::~SourceFile() {
    // A stream's descriptor stays the caller's, so only one opened by Open is closed here.
    if (fd_ >= 0 && !stream_) ::close(fd_);
}

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::function<void()>& ReadHook() {
    // A single hook for the whole process, so a test's hook runs before reads of every SourceFile.
    static std::function<void()> hook;
    return hook;
}

}  // namespace

Result SourceFile::Open(const std::filesystem::path& path) {
    path_ = path;
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        // A missing path or a missing folder in it is reported as SourceMissing, not as an I/O
        // failure.
        if (errno == ENOENT || errno == ENOTDIR) return {Outcome::SourceMissing, path, {}};
        return {Outcome::IoError, path, SystemError(errno)};
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return {Outcome::IoError, path, SystemError(errno)};
    // A FIFO, device or directory counts as missing. It is closed here and fd_ reset, so the
    // destructor does not close it again.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return {Outcome::SourceMissing, path, {}};
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    mode_ = static_cast<unsigned>(info.st_mode & 07777);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // These, with size_, device_ and inode_, are what CheckUnchanged compares later.
    modified_ = info.st_mtim;
    changed_ = info.st_ctim;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

Result SourceFile::OpenStream(int fd, std::filesystem::path name, const std::atomic<bool>* cancel) {
    path_ = std::move(name);
    fd_ = fd;
    stream_ = std::make_unique<Stream>(fd, cancel);
    try {
        // For example, a 10-byte pipe gets size 10, while a 200 KiB pipe gets kUnknownSize. A
        // cancel during the head read comes back as Cancelled through IoFailure.
        size_ = stream_->ReadHead(path_) ? stream_->headSize() : kUnknownSize;
    } catch (const FileError& error) {
        return IoFailure(error);
    }
    return {};
}

Result Source::Open(std::shared_ptr<SourceFile>& file) const {
    // A stream is shared, so every step sees one read position. A path opens a fresh SourceFile on
    // each call.
    if (stream_) {
        file = stream_;
        return {};
    }
    file = std::make_shared<SourceFile>();
    return file->Open(path_);
}

void SetSourceReadHookForTesting(std::function<void()> hook) {
    ReadHook() = std::move(hook);
}

std::size_t SourceFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
    if (ReadHook()) ReadHook()();
    if (stream_) return stream_->ReadAt(path_, offset, static_cast<std::uint8_t*>(data), size);
    if (offset >= size_) return 0;
    // Reads are clamped to the size taken at opening. With size_ 100, offset 90 and size 64, the
    // result is 10 bytes even if the file has since grown.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd_, static_cast<char*>(data) + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError(path_, "read", SystemError(errno));
        // The file ended before the size taken at opening, so it has shrunk.
        if (got == 0) throw FileError(path_, "read", Errc::SourceChanged);
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void SourceFile::CheckUnchanged() const {
    if (stream_) return;
    struct stat now {};
    struct stat atPath {};
    // The change time too: a rewrite in place at the same size whose modification time was put
    // back (touch -r) still moves it, and nobody can set it.
    const bool same = ::fstat(fd_, &now) == 0 && static_cast<std::uint64_t>(now.st_size) == size_ &&
                      SameTime(now.st_mtim, modified_) && SameTime(now.st_ctim, changed_) &&
                      ::stat(path_.c_str(), &atPath) == 0 && atPath.st_dev == device_ &&
                      atPath.st_ino == inode_;
    if (!same) throw FileError(path_, "read", Errc::SourceChanged);
}

Result IoFailure(const FileError& error) {
    const std::error_code& code = error.code();
    Outcome outcome = Outcome::IoError;
    if (code == std::errc::file_exists) {
        outcome = Outcome::DestinationExists;
    } else if (code == std::errc::is_a_directory) {
        outcome = Outcome::DestinationIsFolder;
    } else if (code == Errc::NotRegularFile) {
        outcome = Outcome::DestinationNotFile;
    } else if (code == std::errc::operation_canceled) {
        outcome = Outcome::Cancelled;
    }
    return {outcome, error.path(), code};
}

}  // namespace angoka
