// Decrypting a stream (standard input): its head is kept for the open step and the finder, and
// its end, which the open step cannot see, is judged once the content has streamed past.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Pipes.h"
#include "QivgCodec.h"
#include "QivgFiles.h"

namespace angoka {
namespace {

using namespace angoka::testing;

constexpr std::int32_t kKey = -4;
constexpr int kRounds = 6;

// A .qivg file's bytes for `plain`, longer than a stream's head when `plain` is.
std::string QivgOf(const std::string& plain) {
    ScratchFolder folder;
    WriteFile(folder / "plain", plain);
    const std::vector<RoundKey> keys = KeysFromScript(DrawScript(kRounds + 3, 11), kRounds + 3);
    EXPECT_TRUE(EncryptFile({folder / "plain", folder / "x.qivg", u"pw", u"a.bin", kKey, keys}).ok());
    return ReadFile(folder / "x.qivg");
}

// The envelope ends in CR LF; a stream cut before its last CR was cut short, and says so once
// the content has gone out to a descriptor, while a file output is never made.
TEST(QivgStream, AStreamCutShortIsTruncatedOnceItsContentWentOut) {
    const std::string plain = RandomBytes(3 * kStreamHead);
    const std::string whole = QivgOf(plain);
    const struct {
        const char* label;
        std::size_t cut;
        Outcome expected;
    } cases[] = {{"whole", 0, Outcome::Ok},
                 {"without its last LF", 1, Outcome::Ok},
                 {"without its CR LF", 2, Outcome::Truncated},
                 {"without a content digit too", 3, Outcome::Truncated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        const std::string bytes = whole.substr(0, whole.size() - c.cut);
        {
            FedPipe pipe(bytes);
            const OpenedQivg opened = OpenQivg({Source(pipe.Open()), u"pw", kKey, kRounds});
            ASSERT_TRUE(opened.result.ok()) << "the open step cannot see a stream's end";
            const int out =
                ::open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(out, 0);
            EXPECT_EQ(WriteQivg(opened, Destination::Descriptor(out, "stdout")).outcome, c.expected);
            ::close(out);
            const std::string wentOut = ReadFile(folder / "stdout");
            EXPECT_TRUE(plain.starts_with(wentOut));
            if (c.expected == Outcome::Ok) {
                EXPECT_EQ(wentOut.size(), plain.size());
            }
        }
        {
            FedPipe pipe(bytes);
            const OpenedQivg opened = OpenQivg({Source(pipe.Open()), u"pw", kKey, kRounds});
            EXPECT_EQ(WriteQivg(opened, folder / "file").outcome, c.expected);
            EXPECT_EQ(fs::exists(folder / "file"), c.expected == Outcome::Ok);
        }
        // A file of the same bytes is judged at once, by the open step.
        WriteFile(folder / "cut.qivg", bytes);
        EXPECT_EQ(OpenQivg({folder / "cut.qivg", u"pw", kKey, kRounds}).result.outcome, c.expected);
    }
}

// The finder and the open step both look at the head the stream kept; only the content streams.
TEST(QivgStream, TheFinderAndTheOpenStepShareOneStream) {
    const std::string plain = RandomBytes(2 * kChunkSize + 3);
    FedPipe pipe(QivgOf(plain));
    const Source stream(pipe.Open());

    const FoundSettings found = FindSettings(stream, u"pw");
    ASSERT_TRUE(found.result.ok());
    ASSERT_FALSE(found.settings.empty());
    EXPECT_EQ(found.settings.front(), (QivgSettings{kKey, kRounds}));
    EXPECT_EQ(OpenQivg({stream, u"wrong", kKey, kRounds}).result.outcome, Outcome::WrongPassword);

    const OpenedQivg opened = OpenQivg({stream, u"pw", kKey, kRounds});
    ASSERT_TRUE(opened.result.ok());
    EXPECT_EQ(opened.storedName, std::optional<std::u16string>(u"a.bin"));
    ScratchFolder folder;
    ASSERT_EQ(WriteQivg(opened, folder / "out").outcome, Outcome::Ok);
    EXPECT_TRUE(ReadFile(folder / "out") == plain);
}

// A stream has no permission bits to hand on: the new file gets what any new file gets (the
// umask's), never none at all.
TEST(QivgStream, AFileMadeFromAStreamGetsTheUsualPermissions) {
    ScratchFolder folder;
    const mode_t previous = ::umask(022);
    FedPipe pipe("some bytes");
    const Result r = EncryptFile(
        {Source(pipe.Open()), folder / "out.qivg", u"pw", u"", 0, KeysFromScript(DrawScript(4, 1), 4)});
    ::umask(previous);
    ASSERT_TRUE(r.ok()) << r.reason();
    struct stat info {};
    ASSERT_EQ(::stat((folder / "out.qivg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace angoka
