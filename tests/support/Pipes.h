#pragma once
// A pipe that a thread fills, for what reads a stream (standard input): the read end is the
// test's, the write end a writer thread's, which writes the bytes and then closes it, or keeps it
// open with nothing more to say until the pipe goes away.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "SourceFile.h"

namespace angoka::testing {

class FedPipe {
public:
    enum class End { Close, KeepOpen };

    explicit FedPipe(std::string bytes, End end = End::Close) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read_ = ends[0];
        if (end == End::KeepOpen) kept_ = ends[1];
        writer_ = std::thread([write = ends[1], bytes = std::move(bytes), end] {
            // A reader that goes away first makes write fail with EPIPE, not kill the test.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t wrote = ::write(write, bytes.data() + done, bytes.size() - done);
                if (wrote <= 0) break;
                done += static_cast<std::size_t>(wrote);
            }
            if (end == End::Close) ::close(write);
        });
    }
    ~FedPipe() {
        ::close(read_);
        writer_.join();
        if (kept_ >= 0) ::close(kept_);
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    int fd() const { return read_; }

    // The read end as the engine takes a stream, named "stdin".
    std::shared_ptr<SourceFile> Open(const std::atomic<bool>* cancel = nullptr) {
        auto stream = std::make_shared<SourceFile>();
        opened_ = stream->OpenStream(read_, "stdin", cancel);
        return stream;
    }
    // What the last Open said.
    const Result& opened() const { return opened_; }

private:
    int read_ = -1;
    int kept_ = -1;  // the write end, held open with nothing more to write
    std::thread writer_;
    Result opened_;
};

}  // namespace angoka::testing
