// qivg as a process: exit statuses, signals, the terminal and the libraries it links. It runs
// under C.UTF-8, in English, unless a test says otherwise.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "CliHarness.h"
#include "ProcessSupport.h"

namespace angoka::testing {
namespace {

class Process : public CliTest {
protected:
    Process() {
        WriteFile(dir_ / "a.txt", "content");
        pw_ = PasswordFile("pw");
        EncryptWithEngine(dir_ / "a.txt", dir_ / "a.qivg", u"pw", u"a.txt", 0, 1);
        WriteFile(dir_ / "junk.qivg", RandomBytes(40, 2));
    }
    std::string pw_;
};

TEST_F(Process, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"test", "--password-file", pw_, Arg(dir_ / "a.qivg")}, 0},
        {{"test", "--password-file", pw_, Arg(dir_ / "none.qivg")}, 1},
        {{"test", "--password-file", pw_, "-k", "11", Arg(dir_ / "a.qivg")}, 2},
        {{"test", "--password-file", pw_, "-k", "1", Arg(dir_ / "a.qivg")}, 3},
        {{"test", "--password-file", pw_, "-n", "30", Arg(dir_ / "a.txt")}, 4},
        {{"decrypt", "--password-file", "-", "-o", "-", Arg(dir_ / "a.qivg")}, 0},
    };
    for (const Case& c : cases) {
        const ProcessRun run = RunProcess(c.args, "pw\n");
        EXPECT_EQ(run.status, c.status) << c.args.front() << " " << c.args.back() << "\n" << run.err;
    }
    EXPECT_EQ(RunProcess({"decrypt", "--password-file", "-", "-o", "-", Arg(dir_ / "a.qivg")}, "pw\r\n").out,
              "content");
}

// The language follows the locale, as gettext reads it: Japanese under ja_*, English under every
// other locale; LANGUAGE chooses under any locale but C. The catalogue is the one beside the
// program in the build tree.
struct LanguageCase {
    const char* label;
    ChildLocale locale;
    bool japanese;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.label;
}

const std::string kEnglishLocale = HasLocale("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8";

class Language : public Process, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(Language, OfAMessageTheHelpAndAUsageError) {
    const LanguageCase& c = GetParam();
    if (c.locale.locale.starts_with("ja")) {
        ASSERT_TRUE(HasLocale(c.locale.locale))
            << "no " << c.locale.locale << ": scripts/install-deps makes it";
    }
    const bool ja = c.japanese;

    const ProcessRun missing =
        RunProcess({"test", "--password-file", pw_, Arg(dir_ / "none.qivg")}, "", c.locale);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "qivg: " + Arg(dir_ / "none.qivg") +
                               (ja ? ": ファイルが見つかりません\n" : ": file not found\n"));

    const ProcessRun help = RunProcess({"decrypt", "--help"}, "", c.locale);
    EXPECT_EQ(help.status, 0);
    const std::string usage[] = {"使い方: qivg decrypt [オプション] FILE...\n",
                                 "Usage: qivg decrypt [OPTIONS] FILE...\n"};
    const std::string heading[] = {"\n終了ステータス:\n", "\nExit status:\n"};
    for (const std::string* texts : {usage, heading}) {
        EXPECT_NE(help.out.find(texts[ja ? 0 : 1]), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find(texts[ja ? 1 : 0]), std::string::npos) << help.out;
    }

    const ProcessRun refused = RunProcess({"decrypt", "--frob", Arg(dir_ / "a.qivg")}, "", c.locale);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              ja ? "qivg: 使い方が正しくありません: 知らないオプションです: --frob\n"
                   "qivg: 使い方は qivg --help で表示されます\n"
                 : "qivg: unknown option '--frob'\nqivg: Try 'qivg --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, Language,
                         ::testing::Values(LanguageCase{"C_UTF8", {"C.UTF-8", ""}, false},
                                           LanguageCase{"ja_JP_UTF8", {"ja_JP.UTF-8", ""}, true},
                                           LanguageCase{"English", {kEnglishLocale, ""}, false},
                                           LanguageCase{"no_locale", {"", ""}, false},
                                           LanguageCase{"LANGUAGE_ja_under_C", {"C", "ja"}, false},
                                           LanguageCase{"LANGUAGE_ja_under_C_UTF8", {"C.UTF-8", "ja"}, true},
                                           LanguageCase{
                                               "LANGUAGE_en_under_ja", {"ja_JP.UTF-8", "en"}, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// /dev/stdin on a pipe is a FIFO, not a missing file.
TEST_F(Process, StandardInputOnAPipeIsNoFile) {
    const ProcessRun run =
        RunProcess({"decrypt", "--password-file", pw_, "/dev/stdin"}, ReadFile(dir_ / "a.qivg"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qivg: /dev/stdin: not a regular file\n");
}

TEST_F(Process, NoTerminalAndNoPasswordFileIsAUsageError) {
    const ProcessRun run = RunProcess({"encrypt", Arg(dir_ / "a.txt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--password-file"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "a.txt.qivg"));
}

TEST_F(Process, PasswordIsAskedOnTheTerminalWithoutEcho) {
    PtyProcess child({"encrypt", Arg(dir_ / "a.txt")});
    ASSERT_TRUE(child.WaitFor("Password: ")) << child.Screen();
    child.Type("hidden1\n");
    ASSERT_TRUE(child.WaitFor("Password (again): ")) << child.Screen();
    child.Type("hidden1\n");
    EXPECT_EQ(child.Wait(), 0) << child.Screen();
    EXPECT_EQ(child.Screen().find("hidden1"), std::string::npos) << child.Screen();
    EXPECT_TRUE(child.Settings().c_lflag & ECHO) << "echo is back";
    EXPECT_EQ(RunProcess({"test", "--password-file", "-", Arg(dir_ / "a.txt.qivg")}, "hidden1").status, 0);
}

TEST_F(Process, MismatchedConfirmationIsAUsageError) {
    PtyProcess child({"encrypt", Arg(dir_ / "a.txt")});
    ASSERT_TRUE(child.WaitFor("Password: "));
    child.Type("one\n");
    ASSERT_TRUE(child.WaitFor("Password (again): "));
    child.Type("two\n");
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_NE(child.Screen().find("the passwords do not match"), std::string::npos) << child.Screen();
    EXPECT_FALSE(fs::exists(dir_ / "a.txt.qivg"));
}

TEST_F(Process, CtrlCAtThePromptRestoresTheTerminal) {
    const auto before = dir_.Names();
    PtyProcess child({"decrypt", Arg(dir_ / "a.qivg")});
    ASSERT_TRUE(child.WaitFor("Password: "));
    EXPECT_FALSE(child.Settings().c_lflag & ECHO) << "echo is off while the password is typed";
    child.Type("half");
    child.Type("\x03");
    EXPECT_EQ(child.Wait(), 130) << child.Screen();
    EXPECT_TRUE(child.Settings().c_lflag & ECHO) << "echo is back";
    EXPECT_EQ(dir_.Names(), before);
}

// A password file that is a FIFO nobody writes to: Ctrl-C or SIGTERM ends the wait, as at
// the terminal prompt, with 128 + the signal as a shell shows a program the signal ended.
class InterruptedPasswordFile : public Process, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedPasswordFile, EndsWithTheSignalsStatus) {
    const fs::path fifo = dir_ / "pw.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto before = dir_.Names();
    PtyProcess child({"decrypt", "--password-file", Arg(fifo), Arg(dir_ / "a.qivg")});
    // Our end opens once qivg has opened its own: then it is waiting for the password.
    int writer = -1;
    for (int tries = 0; writer < 0 && tries < 2000; ++tries) {
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) ::usleep(10000);
    }
    ASSERT_GE(writer, 0) << child.Screen();
    child.Signal(GetParam());
    EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 128 + GetParam()) << child.Screen();
    EXPECT_NE(child.Screen().find("interrupted"), std::string::npos) << child.Screen();
    ::close(writer);
    EXPECT_EQ(dir_.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedPasswordFile, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST_F(Process, StandardOutputOnATerminalIsRefused) {
    PtyProcess child({"decrypt", "--password-file", pw_, "-o", "-", Arg(dir_ / "a.qivg")});
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_NE(child.Screen().find("standard output is a terminal"), std::string::npos) << child.Screen();
    EXPECT_EQ(child.Screen().find("content"), std::string::npos);
}

// A signal part-way through a large file: the run stops at the next chunk, the output and
// its temporary file are gone, and the progress line was on the terminal.
class Interrupt : public Process, public ::testing::WithParamInterface<int> {};

TEST_P(Interrupt, PartWayLeavesNoOutput) {
    fs::create_directories(dir_ / "work");
    const fs::path big = dir_ / "work" / "big.bin";
    WriteFile(big, "");
    fs::resize_file(big, std::uintmax_t{256} << 20);  // sparse: no disk for the source
    PtyProcess child({"encrypt", "--password-file", pw_, Arg(big)});
    ASSERT_TRUE(child.WaitFor("MB/s")) << child.Screen();
    child.Signal(GetParam());
    EXPECT_EQ(child.Wait(), 128 + GetParam()) << child.Screen();
    EXPECT_NE(child.Screen().find("big.bin:"), std::string::npos);
    EXPECT_NE(child.Screen().find("interrupted"), std::string::npos) << child.Screen();
    EXPECT_EQ(TreeIn(dir_ / "work"), std::set<std::string>{"big.bin"});
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// The pipes of the manual's examples, both ways: a tar stream encrypted from standard input,
// then decrypted to standard output, gives the tree back; so does one pipeline through both.
TEST_F(Process, ATarStreamRoundTripsThroughPipes) {
    fs::create_directories(dir_ / "tree" / "sub");
    WriteFile(dir_ / "tree" / "a.txt", "a");
    WriteFile(dir_ / "tree" / "sub" / "big.bin", RandomBytes(3 << 20));
    const ProcessRun run = RunShell(
        "set -e -o pipefail\n"
        "tar -c tree | \"$QIVG\" encrypt --password-file password.txt -o backup.qivg -\n"
        "mkdir one\n"
        "\"$QIVG\" decrypt --password-file password.txt -o - backup.qivg | tar -x -C one\n"
        "mkdir two\n"
        "tar -c tree | \"$QIVG\" encrypt --password-file password.txt - |\n"
        "  \"$QIVG\" decrypt --password-file password.txt - | tar -x -C two\n",
        dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* copy : {"one", "two"}) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(TreeIn(dir_ / copy / "tree"), TreeIn(dir_ / "tree"));
        EXPECT_TRUE(ReadFile(dir_ / copy / "tree" / "sub" / "big.bin") ==
                    ReadFile(dir_ / "tree" / "sub" / "big.bin"));
    }
}

// A reader of standard output that goes away ends the run at once and quietly, with the status
// a shell shows for a broken pipe, even when the signal was ignored by the parent (as here).
TEST_F(Process, AReaderThatGoesAwayEndsTheRunQuietly) {
    WriteFile(dir_ / "big.bin", RandomBytes(4 << 20));
    EncryptWithEngine(dir_ / "big.bin", dir_ / "big.qivg", u"pw", u"big.bin", 0, 1);
    const ProcessRun run = RunShell(
        "trap '' PIPE\n"
        "\"$QIVG\" decrypt --password-file password.txt -o - big.qivg | head -c 10 >/dev/null\n"
        "echo \"${PIPESTATUS[0]}\"\n",
        dir_.path());
    EXPECT_EQ(run.out, "141\n");
    EXPECT_EQ(run.err, "");
}

TEST(QivgProgram, LinksNoQt) {
    std::FILE* pipe = ::popen((std::string("readelf -d ") + QIVG_PROGRAM).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string dynamic;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        dynamic.append(buffer, got);
    ASSERT_EQ(::pclose(pipe), 0) << "readelf failed";
    EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
}

}  // namespace
}  // namespace angoka::testing
