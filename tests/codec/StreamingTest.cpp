// What every streaming operation (encrypt, decrypt, BMP wrap, BMP extract) promises about its
// output: exact bytes at every chunk boundary, progress up to the total, and an unchanged
// destination with no temporary file left after a cancel, a failing write, or a refusal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "BmpCodec.h"
#include "Pipes.h"
#include "QivgCodec.h"
#include "QivgFiles.h"
#include "SourceFile.h"

namespace angoka {
namespace {

using namespace angoka::testing;

// write(2) as the output options take it.
using Writer = decltype(WriteOptions{}.writer);

using Run = std::function<Result(const Source& source, const Destination& destination, const Progress&,
                                 const WriteOptions&)>;

// One streaming operation under test. Each test below drives it only through these three members,
// so a new operation needs nothing more than an entry in Operations().
struct Operation {
    // Printed by PrintTo and used as the test-name suffix at instantiation, so it must stay a
    // valid gtest name; the large-file test also compares it to skip "decrypt".
    const char* name;
    // Writes the operation's input for the given plain bytes; returns its path.
    std::function<fs::path(const ScratchFolder&, const std::string& plain)> prepare;
    // Takes plain paths as well as streams and descriptors, since the tests pass fs::path values
    // straight into the Source and Destination parameters.
    Run run;
    // Checks an output against the plain bytes it stands for.
    std::function<void(const fs::path& output, const std::string& plain)> verify;
};

// gtest calls this to print a parameter in failure messages; without it the struct, which holds
// std::function members, would be shown as raw bytes.
void PrintTo(const Operation& op, std::ostream* os) {
    *os << op.name;
}

// Built once on first use and shared by every Encrypt call, so Decrypt's settings can be fixed to
// match them.
const std::vector<RoundKey>& BenchKeys() {
    static const auto keys = KeysFromScript(DrawScript(5, 3), 5);  // n = 2
    return keys;
}

Result Encrypt(const Source& source, const Destination& destination, const Progress& progress,
               const WriteOptions& output) {
    // The key -10 and the stored name written here are what Decrypt and its checks rely on;
    // changing one side alone turns every decrypt check into a mismatch.
    return EncryptFile({source, destination, u"pw", u"p.bin", -10, BenchKeys()}, progress, output);
}

Result Decrypt(const Source& source, const Destination& destination, const Progress& progress,
               const WriteOptions& output) {
    // The open step gets the cancel flag but no report callback, so the reports a test sees come
    // from the write step alone, while a cancel during the open step's reads is still seen.
    Progress stop;
    stop.cancel = progress.cancel;
    // The key -10 and rounds 2 must match what Encrypt wrote with the bench keys.
    const OpenedQivg opened = OpenQivg({source, u"pw", -10, 2}, stop);
    // A failed open step is returned as is and nothing is written, so refusals and cancels during
    // the open step reach the caller with their own outcome.
    if (!opened.result.ok()) return opened.result;
    return WriteQivg(opened, destination, progress, output);
}

// The same header is used to build extract's input and to check wrap's output, so the two
// operations are held to one layout.
std::string WithHeader(const std::string& plain) {
    const auto& header = BmpHeader();
    return std::string(header.begin(), header.end()) + plain;
}

// A function-local static, so the parameterised suite and the large-file test iterate over the
// same four entries.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"encrypt",
         [](const ScratchFolder& folder, const std::string& plain) {
             WriteFile(folder / "in.bin", plain);
             return folder / "in.bin";
         },
         Encrypt,
         [](const fs::path& output, const std::string& plain) {
             // The check file sits next to the output and is removed afterwards, because callers
             // compare folder.Names() right after verify.
             const fs::path check = fs::path(output.string() + ".check");
             ASSERT_EQ(Decrypt(output, check, {}, {}).outcome, Outcome::Ok);
             EXPECT_TRUE(ReadFile(check) == plain);
             fs::remove(check);
         }},
        {"decrypt",
         [](const ScratchFolder& folder, const std::string& plain) {
             // The plain bytes go through a temporary that is removed again, so the folder holds
             // only the .qivg input; the source-change test expects exactly "out" and the source
             // to remain.
             WriteFile(folder / "plain.tmp", plain);
             EXPECT_TRUE(Encrypt(folder / "plain.tmp", folder / "in.qivg", {}, {}).ok());
             fs::remove(folder / "plain.tmp");
             return folder / "in.qivg";
         },
         Decrypt,
         [](const fs::path& output, const std::string& plain) { EXPECT_TRUE(ReadFile(output) == plain); }},
        {"wrap",
         [](const ScratchFolder& folder, const std::string& plain) {
             WriteFile(folder / "in.jpg", plain);
             return folder / "in.jpg";
         },
         [](const Source& s, const Destination& d, const Progress& p, const WriteOptions& o) {
             return WrapBmp(s, d, p, o);
         },
         [](const fs::path& output, const std::string& plain) {
             EXPECT_TRUE(ReadFile(output) == WithHeader(plain));
         }},
        {"extract",
         [](const ScratchFolder& folder, const std::string& plain) {
             WriteFile(folder / "in.bmp", WithHeader(plain));
             return folder / "in.bmp";
         },
         [](const Source& s, const Destination& d, const Progress& p, const WriteOptions& o) {
             return ExtractBmp(s, d, p, o);
         },
         [](const fs::path& output, const std::string& plain) { EXPECT_TRUE(ReadFile(output) == plain); }},
    };
    return operations;
}

// Each TEST_P below runs once for each of the four operations.
class Streaming : public ::testing::TestWithParam<Operation> {};

TEST_P(Streaming, ChunkBoundarySizesReplaceTheDestinationExactly) {
    const Operation& op = GetParam();
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, kChunkSize - 1, kChunkSize, kChunkSize + 1, 2 * kChunkSize + 5}) {
        SCOPED_TRACE(size);
        ScratchFolder folder;
        const std::string plain = RandomBytes(size, static_cast<std::uint32_t>(size));
        const fs::path source = op.prepare(folder, plain);
        const fs::path output = folder / "out";
        WriteFile(output, RandomBytes(5000));  // longer than some outputs: must not leave a tail
        // Snapshot taken after the destination exists; an equal set afterwards shows no temporary
        // file was left beside it.
        const auto names = folder.Names();

        // The destination already exists, so consent to replace is needed for the run to go ahead.
        const Result r = op.run(source, output, {}, {.replace = true});
        ASSERT_EQ(r.outcome, Outcome::Ok) << r.reason();
        op.verify(output, plain);
        EXPECT_EQ(folder.Names(), names);
    }
}

TEST_P(Streaming, ProgressRisesToTheTotal) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const fs::path source = op.prepare(folder, RandomBytes(2 * kChunkSize + 5));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    Progress progress;
    // Every report is recorded, so the checks below can look at the whole sequence rather than the
    // last value only.
    progress.report = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };

    ASSERT_EQ(op.run(source, folder / "out", progress, {}).outcome, Outcome::Ok);
    // At least a start report and a final one are needed for the rising check to mean anything.
    ASSERT_GE(reports.size(), 2u);
    const std::uint64_t total = reports.back().second;
    // A loose lower bound: whatever the total counts, each operation's input here is at least the
    // 2 * kChunkSize + 5 plain bytes.
    EXPECT_GE(total, 2 * kChunkSize);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The total must be the same in every report, not an estimate that changes during the run.
        EXPECT_EQ(reports[i].second, total);
        EXPECT_LE(reports[i].first, total);
        if (i > 0) {
            EXPECT_GE(reports[i].first, reports[i - 1].first);
        }
    }
    EXPECT_EQ(reports.back().first, total);
}

// A cancel is seen at the next check, at every step of every road: nothing more is read or
// reported after it, and the destination stays as it was. Every road checks once more before
// it commits, so a cancel that comes with the last report still ends in Cancelled.
TEST_P(Streaming, CancelStopsAtTheNextCheckAndLeavesTheDestinationAsItWas) {
    const Operation& op = GetParam();
    // Four points at which the flag is raised, from before the run begins up to its final report.
    enum class When { BeforeStart, AtTheFirstRead, AfterTheFirstChunk, AtTheLastReport };
    const struct {
        const char* name;
        When when;
    } steps[] = {{"before the start", When::BeforeStart},
                 {"at the first read (the open step's, for decryption)", When::AtTheFirstRead},
                 {"after the first chunk", When::AfterTheFirstChunk},
                 {"at the last report", When::AtTheLastReport}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ScratchFolder folder;
        const std::string plain = RandomBytes(3 * kChunkSize + 17);
        const fs::path source = op.prepare(folder, plain);
        const std::string sourceBytes = ReadFile(source);
        WriteFile(folder / "out", "previous");
        const auto names = folder.Names();

        // For BeforeStart the flag is already set when the run begins, so the very first check
        // must stop it.
        std::atomic<bool> cancel{step.when == When::BeforeStart};
        int reports = 0, readsAfter = 0;
        Progress progress;
        progress.cancel = &cancel;
        progress.report = [&](std::uint64_t done, std::uint64_t total) {
            ++reports;  // the first report is the start; the second follows the first chunk
            // With AtTheLastReport the flag is raised only when done equals total, the point just
            // before the run would commit.
            if ((step.when == When::AfterTheFirstChunk && reports == 2) ||
                (step.when == When::AtTheLastReport && done == total))
                cancel = true;
        };
        // The hook runs at every source read. It counts a read only if the flag was already set,
        // then raises the flag for AtTheFirstRead, so that first read itself counts as zero.
        SetSourceReadHookForTesting([&] {
            if (cancel) ++readsAfter;
            if (step.when == When::AtTheFirstRead) cancel = true;
        });
        const Outcome outcome = op.run(source, folder / "out", progress, {.replace = true}).outcome;
        // Cleared before the checks, since the hook captures this iteration's locals by reference
        // and must not fire after they are gone.
        SetSourceReadHookForTesting(nullptr);
        EXPECT_EQ(outcome, Outcome::Cancelled);
        EXPECT_EQ(readsAfter, 0) << "read on after the cancel";
        // Exactly two reports means none came after the cancel raised during the second one.
        if (step.when == When::AfterTheFirstChunk) {
            EXPECT_EQ(reports, 2);
        }
        // A cancelled run must leave its input untouched as well as its output.
        EXPECT_TRUE(ReadFile(source) == sourceBytes);
        EXPECT_EQ(ReadFile(folder / "out"), "previous");
        EXPECT_EQ(folder.Names(), names);
    }
}

// A write(2) that takes `room` bytes in all and then fails as a full disk would.
Writer DiskFullAfter(std::size_t room) {
    auto used = std::make_shared<std::size_t>(0);
    return [room, used](int fd, const void* data, std::size_t size) -> ssize_t {
        if (*used >= room) {
            errno = ENOSPC;
            return -1;
        }
        // Trimmed to the room left: with room 7 and a full chunk offered, 7 bytes go out and the
        // next call fails with ENOSPC.
        const ssize_t written = ::write(fd, data, std::min(size, room - *used));
        if (written > 0) *used += static_cast<std::size_t>(written);
        return written;
    };
}

TEST_P(Streaming, AWriteThatFailsPartWayLeavesTheDestinationAsItWas) {
    const Operation& op = GetParam();
    // Room 0 fails on the first write, 7 fails within the first chunk, and kChunkSize + 3 fails in
    // the second chunk.
    for (const std::size_t room : {std::size_t{0}, std::size_t{7}, kChunkSize + 3}) {
        SCOPED_TRACE(room);
        ScratchFolder folder;
        const fs::path source = op.prepare(folder, RandomBytes(3 * kChunkSize + 1));
        WriteFile(folder / "out", "previous");
        const auto names = folder.Names();

        const Result r = op.run(source, folder / "out", {}, {.replace = true, .writer = DiskFullAfter(room)});
        EXPECT_EQ(r.outcome, Outcome::IoError);
        // The system error from the writer is carried into the result, and the path named is the
        // destination.
        EXPECT_EQ(r.error, SystemError(ENOSPC));
        EXPECT_EQ(r.path, folder / "out");
        EXPECT_EQ(ReadFile(folder / "out"), "previous");
        EXPECT_EQ(folder.Names(), names);
    }
}

TEST_P(Streaming, ShortWritesStillGiveTheWholeFile) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const std::string plain = RandomBytes(kChunkSize + 7);
    const fs::path source = op.prepare(folder, plain);
    // Takes at most 4093 bytes per call, so the kChunkSize + 7 output arrives only if the run
    // keeps writing after each short count until its buffer is done.
    const Writer dribble = [](int fd, const void* data, std::size_t size) {
        return ::write(fd, data, std::min<std::size_t>(size, 4093));
    };
    ASSERT_EQ(op.run(source, folder / "out", {}, {.writer = dribble}).outcome, Outcome::Ok);
    op.verify(folder / "out", plain);
}

TEST_P(Streaming, ADestinationThatIsAFolderIsRefusedBeforeWriting) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const fs::path source = op.prepare(folder, RandomBytes(1000));
    fs::create_directory(folder / "sub");
    WriteFile(folder / "sub" / "keep", "kept");
    const auto names = folder.Names();

    // The subfolder, the same path with a trailing separator, and the scratch folder itself must
    // all be refused.
    for (const fs::path& destination : {folder / "sub", folder / "sub" / "", folder.path()}) {
        SCOPED_TRACE(destination.string());
        EXPECT_EQ(op.run(source, destination, {}, {}).outcome, Outcome::DestinationIsFolder);
        EXPECT_EQ(folder.Names(), names);
        // The first entry of the subfolder is still "keep", so the run placed nothing inside it.
        EXPECT_EQ(fs::directory_iterator(folder / "sub")->path().filename(), "keep");
        EXPECT_EQ(ReadFile(folder / "sub" / "keep"), "kept");
    }
}

TEST_P(Streaming, AnExistingFileOrANonFileIsRefusedBeforeWriting) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const std::string plain = RandomBytes(1000);
    const fs::path source = op.prepare(folder, plain);
    WriteFile(folder / "out", "previous");
    // A FIFO destination checks that a path which exists but is not a regular file is refused even
    // with consent to replace.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const auto names = folder.Names();
    struct Case {
        const char* destination;
        bool replace;
        Outcome expected;
    };
    const Case cases[] = {{"out", false, Outcome::DestinationExists},
                          {"fifo", false, Outcome::DestinationNotFile},
                          {"fifo", true, Outcome::DestinationNotFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + (c.replace ? " with consent" : ""));
        const Result r = op.run(source, folder / c.destination, {}, {.replace = c.replace});
        EXPECT_EQ(r.outcome, c.expected);
        EXPECT_EQ(r.path, folder / c.destination);
        EXPECT_EQ(folder.Names(), names);
        EXPECT_EQ(ReadFile(folder / "out"), "previous");
    }
    // After the three refusals the same run with consent succeeds, so the refusals left the folder
    // in a usable state.
    ASSERT_EQ(op.run(source, folder / "out", {}, {.replace = true}).outcome, Outcome::Ok);
    op.verify(folder / "out", plain);
}

TEST_P(Streaming, MissingSourceOrFolderWritesNothing) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    fs::create_directory(folder / "sub");
    WriteFile(folder / "out", "previous");
    // A path through a file ("file.txt/child", ENOTDIR) names nothing, as a missing one does.
    const fs::path file = op.prepare(folder, "a file");
    const auto names = folder.Names();
    // A missing name, a folder, and a path through a regular file must all read as a missing
    // source.
    for (const fs::path& source : {folder / "missing", folder / "sub", file / "child"}) {
        SCOPED_TRACE(source.string());
        EXPECT_EQ(op.run(source, folder / "out", {}, {}).outcome, Outcome::SourceMissing);
        EXPECT_EQ(ReadFile(folder / "out"), "previous");
        EXPECT_EQ(folder.Names(), names);
    }
}

TEST_P(Streaming, AnUnwritableFolderIsAnIoErrorWithItsReason) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const fs::path source = op.prepare(folder, RandomBytes(10));
    const auto names = folder.Names();
    // The parent folder does not exist, so creating the output fails with ENOENT and that reason
    // is kept in the result.
    const Result r = op.run(source, folder / "no such folder" / "out", {}, {});
    EXPECT_EQ(r.outcome, Outcome::IoError);
    EXPECT_EQ(r.error, SystemError(ENOENT));
    EXPECT_EQ(folder.Names(), names);
}

TEST_P(Streaming, SourceAndDestinationMayBeTheSameFile) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const std::string plain = RandomBytes(2 * kChunkSize + 11);
    const fs::path source = op.prepare(folder, plain);
    const auto names = folder.Names();
    // Passes only if the output is made from the whole original input; the unchanged names show
    // nothing was left beside it.
    ASSERT_EQ(op.run(source, source, {}, {.replace = true}).outcome, Outcome::Ok);
    op.verify(source, plain);
    EXPECT_EQ(folder.Names(), names);
}

// The run reads the file it opened, and notices when the path no longer holds that file as it
// was: the output would be a mix, or short, or not what the user chose.
TEST_P(Streaming, ASourceThatChangesDuringTheRunWritesNothing) {
    const Operation& op = GetParam();
    struct Change {
        const char* label;
        std::function<void(const fs::path&)> apply;
    };
    // Each change is applied once the run has started reading: shorter, longer, a different file
    // under the same name, no file at all, and the same size with new content.
    const Change changes[] = {
        {"shrinks", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"grows", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) + 4); }},
        {"is replaced",
         [](const fs::path& p) {
             WriteFile(p.string() + ".new", "another file");
             fs::rename(p.string() + ".new", p);
         }},
        {"is removed", [](const fs::path& p) { fs::remove(p); }},
        {"is rewritten in place at the same size, its time put back (touch -r)",
         [](const fs::path& p) {
             struct stat before {};
             ASSERT_EQ(::stat(p.c_str(), &before), 0);
             const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "torn", 4, 0), 4);
             // The old access and modification times are put back, so the size and the
             // modification time are the same as before the rewrite.
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        ScratchFolder folder;
        const fs::path source = op.prepare(folder, RandomBytes(3 * kChunkSize + 17));
        WriteFile(folder / "out", "previous");
        bool changed = false;
        Progress progress;
        progress.report = [&](std::uint64_t, std::uint64_t) {
            // std::exchange makes the change happen only at the first report, once the run has
            // already opened its source.
            if (!std::exchange(changed, true)) change.apply(source);
        };
        const Result r = op.run(source, folder / "out", progress, {.replace = true});
        EXPECT_EQ(r.outcome, Outcome::IoError);
        EXPECT_EQ(r.error, make_error_code(Errc::SourceChanged));
        // The path named is the source that changed, not the destination.
        EXPECT_EQ(r.path, source);
        EXPECT_EQ(ReadFile(folder / "out"), "previous");
        std::set<std::string> names = {"out"};
        // In the "is removed" case the source is gone, so only "out" may remain.
        if (fs::exists(source)) names.insert(source.filename().string());
        EXPECT_EQ(folder.Names(), names);
    }
}

// Opening a FIFO for reading would wait for a writer; the run must instead return SourceMissing
// without waiting.
TEST_P(Streaming, AFifoAtTheSourceIsRefusedWithoutWaitingForAWriter) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(op.run(folder / "fifo", folder / "out", {}, {}).outcome, Outcome::SourceMissing);
    // Only the FIFO remains, so no output or temporary file was made.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"fifo"});
}

// A stream (standard input) gives what its bytes give from a file, whether it ends within the
// head it keeps or long after, and a descriptor (standard output) gets the file's bytes.
TEST_P(Streaming, AStreamIntoADescriptorGivesWhatTheFileGives) {
    const Operation& op = GetParam();
    // Sizes on both sides of the stream head. kStreamHead - kBmpHeaderSize makes extract's input,
    // header plus plain, exactly kStreamHead bytes long.
    for (const std::size_t size : {std::size_t{0}, kStreamHead / 2 - 60, kStreamHead - kBmpHeaderSize,
                                   kStreamHead - 1, kStreamHead, kStreamHead + 1, 2 * kChunkSize + 5}) {
        SCOPED_TRACE(size);
        ScratchFolder folder;
        const fs::path source = op.prepare(folder, RandomBytes(size, static_cast<std::uint32_t>(size)));
        // The run from a file is the reference that the stream run must match byte for byte.
        ASSERT_EQ(op.run(source, folder / "from-file", {}, {}).outcome, Outcome::Ok);

        FedPipe pipe(ReadFile(source));
        const Source stream(pipe.Open());
        // Opening the pipe can fail on its own; the result is checked before the stream is used.
        ASSERT_TRUE(pipe.opened().ok());
        // O_EXCL creates a fresh file whose descriptor stands in for standard output.
        const int out =
            ::open((folder / "from-stream").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        const Result r = op.run(stream, Destination::Descriptor(out, "stdout"), {}, {});
        ::close(out);
        ASSERT_EQ(r.outcome, Outcome::Ok) << r.reason();
        EXPECT_TRUE(ReadFile(folder / "from-stream") == ReadFile(folder / "from-file"));
    }
}

// The total of a stream is known once it has ended within its head; past that it is unknown (0)
// while the bytes done still rise.
TEST_P(Streaming, AStreamReportsATotalOnlyWhenItIsKnown) {
    const Operation& op = GetParam();
    for (const std::size_t size : {kStreamHead / 4, 2 * kChunkSize}) {
        SCOPED_TRACE(size);
        ScratchFolder folder;
        const std::string input = ReadFile(op.prepare(folder, RandomBytes(size)));
        FedPipe pipe(input);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
        Progress progress;
        progress.report = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
        ASSERT_EQ(op.run(Source(pipe.Open()), folder / "out", progress, {}).outcome, Outcome::Ok);
        ASSERT_FALSE(reports.empty());
        // Derived from the actual input size, so the check holds for each operation, wherever its
        // prepared input falls against the head.
        const bool known = input.size() <= kStreamHead;
        // An unknown total is reported as 0.
        EXPECT_EQ(reports.back().second, known ? input.size() : 0);
        // The bytes done must still reach the whole input length, even when the total stays 0.
        EXPECT_EQ(reports.back().first, input.size());
    }
}

// A stream that waits for bytes that never come is no reason to hang: a cancel ends the wait.
// The writer keeps the pipe open and silent; the cancel comes while the run waits on it.
TEST_P(Streaming, ACancelEndsAWaitForAStream) {
    const Operation& op = GetParam();
    ScratchFolder folder;
    const std::string input = ReadFile(op.prepare(folder, RandomBytes(kStreamHead)));
    // KeepOpen leaves the writing end open and silent, so a read past the fed bytes waits instead
    // of seeing an end.
    FedPipe pipe(input, FedPipe::End::KeepOpen);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    // Opening is given the flag too, since it can itself wait on the pipe.
    const std::shared_ptr<SourceFile> stream = pipe.Open(&cancel);
    Progress progress;
    progress.cancel = &cancel;
    // If the open itself ended through the cancel, its outcome is taken as the run's, and no run
    // is started.
    const Outcome outcome = pipe.opened().ok() ? op.run(Source(stream), folder / "out", progress, {}).outcome
                                               : pipe.opened().outcome;
    // Joined before the checks; a std::thread still joinable at destruction would call
    // std::terminate.
    canceller.join();
    EXPECT_EQ(outcome, Outcome::Cancelled);
    // A cancelled wait must not create the destination at all.
    EXPECT_FALSE(fs::exists(folder / "out"));
}

INSTANTIATE_TEST_SUITE_P(Operations, Streaming, ::testing::ValuesIn(Operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

// Sizes past 4 GiB, with a sparse source: the total is counted in 64 bits. The run is cancelled
// at its first report, so no disk space is used.
TEST(StreamingLargeFiles, TotalsPastFourGiB) {
    ScratchFolder folder;
    const fs::path source = folder / "sparse.bin";
    // 2^32 + 123 = 4294967419 bytes, just past what a 32-bit count can hold.
    const std::uint64_t size = (std::uint64_t{1} << 32) + 123;
    {
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the length without writing data, so the file takes almost no disk space.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    for (const Operation& op : Operations()) {
        if (std::string(op.name) == "decrypt") continue;  // a sparse file is no .qivg
        SCOPED_TRACE(op.name);
        std::atomic<bool> cancel{false};
        std::uint64_t total = 0;
        Progress progress;
        progress.cancel = &cancel;
        // The first report records the total and raises the cancel, so the run stops before it
        // writes any real amount of output.
        progress.report = [&](std::uint64_t, std::uint64_t t) {
            total = t;
            cancel = true;
        };
        EXPECT_EQ(op.run(source, folder / "out", progress, {}).outcome, Outcome::Cancelled);
        // Less the BMP header size so the bound also holds for extract, whose total may leave the
        // header out.
        EXPECT_GE(total, size - kBmpHeaderSize);
        // Only the sparse source remains: the cancelled run left no output or temporary file.
        EXPECT_EQ(folder.Names(), std::set<std::string>{"sparse.bin"});
    }
}

}  // namespace
}  // namespace angoka
