/*
 * Cli::Run backs each standard stream with its own tmpfile, fills the one for stdin, and hands
 * RunQivg a Console built from those descriptors, the terminal flags and the optional scripted
 * terminal. It then reads stdout and stderr back into a CliRun. The language is set again on every
 * run, so a test may change it between runs. CliTest's helpers make password files and encrypted
 * files, either through the command line or straight through the engine.
 */
#include "CliHarness.h"

#include <unistd.h>

#include "ConsoleRunTime.h"
#include "FormatRules.h"
#include "Language.h"
#include "Qivg.h"

namespace angoka::testing {
namespace {

// A scratch file that goes away when closed.
class StreamFile {
public:
    StreamFile() : file_(std::tmpfile()) {}
    ~StreamFile() {
        if (file_) std::fclose(file_);
    }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    int fd() const { return ::fileno(file_); }
    void Fill(const std::string& bytes) {
        // Rewinds after writing, so qivg reads stdin from its first byte.
        cli::WriteText(fd(), bytes);
        ::lseek(fd(), 0, SEEK_SET);
    }
    std::string Contents() const {
        std::string bytes;
        char buffer[65536];
        ::lseek(fd(), 0, SEEK_SET);
        for (ssize_t got; (got = ::read(fd(), buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }

private:
    std::FILE* file_;
};

}  // namespace

std::optional<std::string> ScriptedTerminal::ReadSecret(std::string_view prompt) {
    prompts.emplace_back(prompt);
    // onRead runs before an answer is taken, so a test can raise the cancel flag while the prompt
    // is up; once the answers run out, each read fails with nullopt.
    if (onRead) onRead();
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

Cli::Cli() {
    // Set here so a test can look up qivg's texts before any Run.
    cli::UseLanguage(ANGOKA_CATALOGUE_DIR, language);  // also for what a test asks of qivg's texts
}

CliRun Cli::Run(const std::vector<std::string>& args) {
    StreamFile in, out, err;
    in.Fill(stdinBytes);
    cli::Console console;
    // With inFd or outFd given, the matching tmpfile goes unused; when outFd is given, run.out
    // comes back empty.
    console.in = inFd >= 0 ? inFd : in.fd();
    console.out = outFd >= 0 ? outFd : out.fd();
    console.err = err.fd();
    console.inIsTerminal = inIsTerminal;
    console.outIsTerminal = outIsTerminal;
    console.errIsTerminal = errIsTerminal;
    // Without a terminal, qivg gets null here rather than the scripted one.
    console.terminal = withTerminal ? &terminal : nullptr;
    cli::UseLanguage(ANGOKA_CATALOGUE_DIR, language);
    CliRun run;
    run.status = cli::RunQivg(args, console, cancel, writeHooks);
    run.out = out.Contents();
    run.err = err.Contents();
    return run;
}

std::string CliTest::PasswordFile(const std::string& password, const std::string& lineEnd) {
    const fs::path path = dir_ / "password.txt";
    WriteFile(path, password + lineEnd);
    return path.string();
}

void CliTest::EncryptWithCli(const fs::path& file, const std::string& password, int inKey, int rounds) {
    const std::string passwordFile = (dir_ / "encrypt-password.txt").string();
    WriteFile(passwordFile, password + "\n");
    const CliRun run = cli_.Run({"encrypt", "-f", "--password-file", passwordFile, "-k",
                                 std::to_string(inKey), "-n", std::to_string(rounds), file.string()});
    // ASSERT returns from this helper on failure, so the password file is left behind only in that
    // case.
    ASSERT_EQ(run.status, 0) << run.err;
    fs::remove(passwordFile);
}

void CliTest::EncryptWithEngine(const fs::path& source, const fs::path& destination,
                                const std::u16string& password, const std::u16string& storedName, int inKey,
                                int rounds) {
    ConsoleRunTime random;
    EncryptRequest request{source, destination, password, storedName, inKey, {}};
    // The rounds are drawn here with ConsoleRunTime and replace the empty value the request was
    // built with.
    request.rounds = DrawRoundKeys(random, rounds);
    WriteOptions writing;
    // Replaces any existing destination rather than failing on it.
    writing.replace = true;
    ASSERT_TRUE(EncryptFile(request, {}, writing).ok());
}

}  // namespace angoka::testing
