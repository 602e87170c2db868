// qivg in pipes: a FILE of "-" is standard input and -o - standard output, for every command;
// standard input's output is standard output unless -o names a file.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "BmpCodec.h"
#include "CliHarness.h"
#include "Messages.h"
#include "Pipes.h"

namespace angoka::testing {
namespace {

class Pipes : public CliTest {
protected:
    Pipes() {
        pw_ = PasswordFile("pw");
        plain_ = RandomBytes(2 * kStreamHead + 3);  // past the head a stream keeps
        WriteFile(dir_ / "plain.bin", plain_);
        // Round keys of a fixed script: the finder can tell other numbers for this file (it cannot
        // for about one file in ten).
        const std::vector<RoundKey> keys = KeysFromScript(DrawScript(6, 4), 6);
        EXPECT_TRUE(EncryptFile({dir_ / "plain.bin", dir_ / "a.qivg", u"pw", u"stored.bin", 2, keys}).ok());
    }

    // The content of a .qivg file's bytes, and the name stored in it.
    std::pair<std::string, std::u16string> Decrypted(const std::string& qivg) {
        WriteFile(dir_ / "check.qivg", qivg);
        const OpenedQivg opened = OpenQivg({dir_ / "check.qivg", u"pw", 0, 1});
        EXPECT_TRUE(opened.result.ok());
        EXPECT_TRUE(WriteQivg(opened, dir_ / "check.out").ok());
        return {ReadFile(dir_ / "check.out"), opened.storedName.value_or(u"(none)")};
    }

    std::string pw_, plain_;
};

std::string Wrapped(const std::string& plain) {
    return std::string(BmpHeader().begin(), BmpHeader().end()) + plain;
}

TEST_F(Pipes, EveryCommandReadsStandardInputIntoStandardOutput) {
    const auto before = dir_.Names();
    cli_.stdinBytes = plain_;
    const CliRun encrypted = cli_.Run({"encrypt", "--password-file", pw_, "-"});
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.err, "");
    EXPECT_EQ(Decrypted(encrypted.out), std::make_pair(plain_, std::u16string()));  // no name to store
    std::filesystem::remove_all(dir_ / "check.qivg");
    std::filesystem::remove_all(dir_ / "check.out");

    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string input, output;
    } cases[] = {
        {"decrypt",
         {"decrypt", "--password-file", pw_, "-k", "2", "-n", "3", "-"},
         ReadFile(dir_ / "a.qivg"),
         plain_},
        {"decrypt, finding the numbers",
         {"decrypt", "--password-file", pw_, "--find-settings", "-"},
         ReadFile(dir_ / "a.qivg"),
         plain_},
        {"wrap", {"wrap", "-"}, plain_, Wrapped(plain_)},
        {"extract", {"extract", "-"}, Wrapped(plain_), plain_},
        {"test",
         {"test", "--password-file", pw_, "-k", "2", "-n", "3", "-"},
         ReadFile(dir_ / "a.qivg"),
         "標準入力: OK (stored.bin, " + std::to_string(plain_.size()) + " バイト)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        cli_.stdinBytes = c.input;
        const CliRun run = cli_.Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == c.output) << run.out.substr(0, 200);
        EXPECT_EQ(dir_.Names(), before) << "nothing is written beside anything";
    }
}

// -o - is standard output for a file too; -o FILE is a file for standard input too.
TEST_F(Pipes, DashOIsStandardOutputAndAFileAlike) {
    cli_.stdinBytes = plain_;
    const CliRun encrypted =
        cli_.Run({"encrypt", "--password-file", pw_, "--name", "n.txt", "-o", Arg(dir_ / "x.qivg"), "-"});
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, "");
    EXPECT_EQ(Decrypted(ReadFile(dir_ / "x.qivg")), std::make_pair(plain_, std::u16string(u"n.txt")));

    const CliRun wrapped = cli_.Run({"wrap", "-o", "-", Arg(dir_ / "plain.bin")});
    EXPECT_EQ(wrapped.status, 0) << wrapped.err;
    EXPECT_TRUE(wrapped.out == Wrapped(plain_));
    EXPECT_FALSE(fs::exists(dir_ / "plain.bmp"));

    cli_.stdinBytes = ReadFile(dir_ / "a.qivg");
    const CliRun decrypted =
        cli_.Run({"decrypt", "--password-file", pw_, "-k", "2", "-n", "3", "-o", Arg(dir_ / "out.bin"), "-"});
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_TRUE(ReadFile(dir_ / "out.bin") == plain_);
    // Replacing it needs -f, as for any output.
    EXPECT_EQ(
        cli_.Run({"decrypt", "--password-file", pw_, "-k", "2", "-n", "3", "-o", Arg(dir_ / "out.bin"), "-"})
            .status,
        1);
}

// Standard input has no folder for a stored name, however safe: the content goes to standard
// output, and -d makes no folder for it.
TEST_F(Pipes, StandardInputNeverUsesTheStoredName) {
    cli_.stdinBytes = ReadFile(dir_ / "a.qivg");
    const auto before = dir_.Names();
    const CliRun run = cli_.Run({"decrypt", "--password-file", pw_, "-k", "2", "-n", "3", "-d",
                                 Arg(dir_ / "out"), "-", Arg(dir_ / "a.qivg")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == plain_);
    EXPECT_EQ(TreeIn(dir_ / "out"), std::set<std::string>{"stored.bin"});  // the file's own output
}

TEST_F(Pipes, TerminalsAreNotReadOrWrittenAsFiles) {
    struct Case {
        const char* label;
        bool inIsTerminal, outIsTerminal;
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"encrypted bytes to a terminal",
         false,
         true,
         {"encrypt", "--password-file", pw_, "-"},
         2,
         "標準出力が端末"},
        {"wrapped bytes to a terminal",
         false,
         true,
         {"wrap", "-o", "-", Arg(dir_ / "plain.bin")},
         2,
         "標準出力が端末"},
        {"a .qivg file typed at a terminal",
         true,
         false,
         {"test", "--password-file", pw_, "-"},
         2,
         "標準入力が端末"},
        {"a bitmap typed at a terminal",
         true,
         false,
         {"extract", "-o", Arg(dir_ / "x"), "-"},
         2,
         "標準入力が端末"},
        {"test's lines on a terminal",
         false,
         true,
         {"test", "--password-file", pw_, "-k", "2", "-n", "3", Arg(dir_ / "a.qivg")},
         0,
         ""},
        {"text typed to be wrapped", true, false, {"wrap", "-o", Arg(dir_ / "typed.bmp"), "-"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cli_.inIsTerminal = c.inIsTerminal;
        cli_.outIsTerminal = c.outIsTerminal;
        cli_.stdinBytes = "typed\n";
        const CliRun run = cli_.Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFile(dir_ / "typed.bmp"), Wrapped("typed\n"));
}

// A file redirected into standard input is an input like any other: it is never replaced by
// its own output, under -o or through standard output.
TEST_F(Pipes, AFileOnStandardInputIsNotWrittenOver) {
    const std::string qivg = ReadFile(dir_ / "a.qivg");
    const int in = ::open((dir_ / "a.qivg").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open((dir_ / "a.qivg").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    cli_.inFd = in;
    const CliRun replaced = cli_.Run(
        {"decrypt", "-f", "--password-file", pw_, "-k", "2", "-n", "3", "-o", Arg(dir_ / "a.qivg"), "-"});
    EXPECT_EQ(replaced.status, 1);
    EXPECT_NE(replaced.err.find("元ファイルと同じ"), std::string::npos) << replaced.err;
    ::lseek(in, 0, SEEK_SET);
    cli_.outFd = out;
    const CliRun appended = cli_.Run({"wrap", "-"});
    EXPECT_EQ(appended.status, 1);
    EXPECT_NE(appended.err.find("元ファイルと同じ"), std::string::npos) << appended.err;
    ::close(in);
    ::close(out);
    EXPECT_TRUE(ReadFile(dir_ / "a.qivg") == qivg);
}

// Damage found after content went out ends with its message and status 4, as gzip -dc does:
// what went out is the good part, and nothing after it.
TEST_F(Pipes, DamageFoundAfterTheContentWentOutEndsWithItsMessage) {
    std::string damaged = ReadFile(dir_ / "a.qivg");
    const std::size_t cut = damaged.size() - 3;  // the end of the envelope goes: it was cut short
    cli_.stdinBytes = damaged.substr(0, cut);
    const CliRun run = cli_.Run({"decrypt", "--password-file", pw_, "-k", "2", "-n", "3", "-"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "qivg: 標準入力: " + ToUtf8(kTruncated) + "\n");
    EXPECT_TRUE(plain_.starts_with(run.out));
    EXPECT_LT(run.out.size(), plain_.size());
}

// What is no .qivg file, or has another password, is told from the stream's head alone.
TEST_F(Pipes, AMismatchOnStandardInputIsJudgedAsForAFile) {
    struct Case {
        const char* label;
        std::string input;
        const char* password;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"another password", ReadFile(dir_ / "a.qivg"), "other", 3, "パスワードが一致しません"},
        {"other numbers", ReadFile(dir_ / "a.qivg"), "pw", 3, "内部変化数 2、暗号化回数 3 なら一致します"},
        {"no .qivg file", RandomBytes(kStreamHead + 5, 9), "pw", 4,
         "正しいqivg形式ファイルではありませんでした"},
        {"a wrapped .qivg file", Wrapped(ReadFile(dir_ / "a.qivg")), "pw", 4, "qivg extract"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cli_.stdinBytes = c.input;
        const CliRun run = cli_.Run({"test", "--password-file", PasswordFile(c.password), "-"});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A writer that holds the pipe open and says nothing does not hold the run past Ctrl-C.
TEST_F(Pipes, ACancelEndsAWaitOnStandardInput) {
    FedPipe pipe(RandomBytes(kStreamHead + 10), FedPipe::End::KeepOpen);
    cli_.inFd = pipe.fd();
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cli_.cancel = true;
    });
    const CliRun run = cli_.Run({"encrypt", "--password-file", pw_, "-o", Arg(dir_ / "out.qivg"), "-"});
    canceller.join();
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "qivg: 標準入力: 処理を中止しました\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.qivg"));
}

}  // namespace
}  // namespace angoka::testing
