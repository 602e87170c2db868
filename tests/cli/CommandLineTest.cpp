// The command line: what is a usage error (status 2, nothing done), and what --help and
// --version say.
#include <cstdlib>
#include <map>

#include "CliHarness.h"
#include "CommandLine.h"

namespace angoka::testing {
namespace {

// One command line that must be refused: "PW" and the names a, b, out and dir in args are replaced
// by real paths before the run, and label names the test instance.
struct UsageCase {
    const char* label;
    std::vector<std::string> args;
    const char* says;  // part of the message
};

// GoogleTest calls this to print a parameter, so a failing case is shown by its label alone; some
// args hold a NUL byte, which would garble a printed list.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.label;
}

class UsageError : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// The check at the end compares the scratch folder's names before and after the run, so a check
// that fails to refuse and writes or deletes there shows up.
TEST_P(UsageError, EndsWithStatusTwoAndWritesNothing) {
    // a and b exist and the password file is real, so each refusal must come from the command line
    // itself and not from a missing file.
    WriteFile(dir_ / "a", "x");
    WriteFile(dir_ / "b", "y");
    const std::string pw = PasswordFile("pw");
    // Every path a case names is in the scratch folder, so that a check that fails to refuse
    // writes nowhere else.
    const std::set<std::string> scratchNames = {"a", "b", "out", "dir"};
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // Each argument maps as follows: "PW" becomes the password file's path, and a scratch name
        // becomes its path in dir_. Anything else passes unchanged, such as "-", "11" or "x/y".
        // For example {"wrap", "-o", "out", "a", "b"} becomes wrap, -o, then dir_/out, dir_/a and
        // dir_/b.
        args.push_back(arg == "PW" ? pw : scratchNames.count(arg) ? Arg(dir_ / arg) : arg);
    }
    const auto before = dir_.Names();
    const CliRun run = cli_.Run(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    // Every usage message, whatever its cause, must point the user to qivg --help.
    EXPECT_NE(run.err.find("qivg --help"), std::string::npos) << run.err;
    EXPECT_EQ(dir_.Names(), before);
}

// The lambda names each instance by its label, so labels must be unique and hold only letters,
// digits and underscores. Among the cases, 4294967297 is 2^32 + 1, which a 32-bit truncation would
// turn into 1, a valid round count.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageError,
    ::testing::Values(
        UsageCase{"inkey_above", {"decrypt", "-k", "11", "--password-file", "PW", "a"}, "11"},
        UsageCase{"inkey_below", {"decrypt", "-k", "-11", "--password-file", "PW", "a"}, "-11"},
        UsageCase{"rounds_zero", {"encrypt", "-n", "0", "--password-file", "PW", "a"}, "0"},
        UsageCase{"rounds_above", {"encrypt", "--rounds", "31", "--password-file", "PW", "a"}, "31"},
        UsageCase{"inkey_not_a_number", {"test", "-k", "x", "--password-file", "PW", "a"}, "x"},
        UsageCase{
            "rounds_in_hex", {"test", "-n", "0x3", "--password-file", "PW", "a"}, "0x3 は 1〜30 の10進数"},
        UsageCase{"inkey_with_a_plus", {"test", "-k", "+3", "--password-file", "PW", "a"}, "+3"},
        UsageCase{"rounds_with_a_space", {"test", "-n", " 3", "--password-file", "PW", "a"}, " 3"},
        UsageCase{
            "rounds_out_of_int", {"test", "-n", "4294967297", "--password-file", "PW", "a"}, "4294967297"},
        UsageCase{"stdin_twice", {"wrap", "-", "a", "-"}, "一度だけ"},
        UsageCase{"stdin_for_file_and_password",
                  {"decrypt", "--password-file", "-", "-o", "out", "-"},
                  "--password-file -"},
        UsageCase{"output_with_two_files", {"wrap", "-o", "out", "a", "b"}, "-o は FILE が一つ"},
        UsageCase{"output_with_recursive",
                  {"decrypt", "-r", "-o", "out", "--password-file", "PW", "a"},
                  "-o は FILE が一つ"},
        UsageCase{"output_and_output_dir", {"wrap", "-o", "out", "-d", "dir", "a"}, "-o と -d"},
        UsageCase{"name_with_two_files",
                  {"encrypt", "--name", "n", "--password-file", "PW", "a", "b"},
                  "--name は FILE が一つ"},
        UsageCase{"empty_extension", {"extract", "--ext", "", "a"}, "--ext"},
        UsageCase{"extension_with_slash", {"extract", "--ext", "x/y", "a"}, "--ext"},
        UsageCase{"extension_only_a_dot", {"extract", "--ext", ".", "a"}, "--ext"},
        UsageCase{"extension_with_nul", {"extract", "--ext", std::string("j\0pg", 4), "a"}, "NUL"},
        UsageCase{"file_with_nul", {"wrap", std::string("a\0b", 3)}, "NUL"},
        UsageCase{"find_settings_with_inkey",
                  {"decrypt", "--find-settings", "-k", "1", "--password-file", "PW", "a"},
                  "--find-settings と -k"},
        UsageCase{"find_settings_with_rounds",
                  {"test", "--find-settings", "-n", "2", "--password-file", "PW", "a"},
                  "--find-settings と -k"},
        UsageCase{"option_of_another_command", {"test", "-o", "out", "--password-file", "PW", "a"}, "-o"},
        UsageCase{"password_on_command_line", {"decrypt", "--password", "pw", "a"}, "--password"},
        UsageCase{"no_command", {}, "使い方が正しくありません"},
        UsageCase{"unknown_command", {"compress", "a"}, "compress"}, UsageCase{"no_file", {"wrap"}, "FILE"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLine, TakesNegativeNumbersAndTheLongForms) {
    // "-k -3" must take -3 as the option's value, not as an option. "--" ends the options, so
    // "-x.qivg" is read as a file name.
    const auto line = cli::ParseCommandLine({"decrypt", "-k", "-3", "--rounds=30", "--no-stored-name", "-f",
                                             "-q", "--password-file", "p", "--", "-x.qivg"});
    ASSERT_TRUE(line.options) << line.err;
    EXPECT_EQ(line.options->command, cli::Command::Decrypt);
    EXPECT_EQ(line.options->inKey, -3);
    EXPECT_EQ(line.options->rounds, 30);
    EXPECT_TRUE(line.options->noStoredName && line.options->force && line.options->quiet);
    EXPECT_EQ(line.options->passwordFile, "p");
    EXPECT_EQ(line.options->files, std::vector<std::string>{"-x.qivg"});
}

// The numbers are decimal whatever their leading zeros, as the window's spin boxes show them.
TEST(CommandLine, NumbersAreDecimal) {
    // "-07" gives -7 and "010" gives 10, not the octal 8.
    const auto line = cli::ParseCommandLine({"test", "-k", "-07", "-n", "010", "--password-file", "p", "f"});
    ASSERT_TRUE(line.options) << line.err;
    EXPECT_EQ(line.options->inKey, -7);
    EXPECT_EQ(line.options->rounds, 10);
    // -10 and 30 are accepted, while the usage cases refuse -11, 11, 0 and 31, so the in-key range
    // is -10 to 10 and the round range is 1 to 30, both inclusive.
    const auto bounds = cli::ParseCommandLine({"test", "-k", "-10", "-n", "30", "--password-file", "p", "f"});
    ASSERT_TRUE(bounds.options) << bounds.err;
    EXPECT_EQ(bounds.options->inKey, -10);
    EXPECT_EQ(bounds.options->rounds, 30);
}

TEST(CommandLine, ExtensionLosesOneLeadingDot) {
    // Only one leading dot is dropped: ".jpg" and "jpg" both give "jpg", but "..x" keeps ".x".
    const std::pair<const char*, const char*> cases[] = {{".jpg", "jpg"}, {"jpg", "jpg"}, {"..x", ".x"}};
    for (const auto& [given, kept] : cases) {
        const auto line = cli::ParseCommandLine({"extract", "--ext", given, "f"});
        ASSERT_TRUE(line.options) << line.err;
        EXPECT_EQ(line.options->extension, kept) << given;
    }
}

// -V and --version, before a command or after one, whatever else the command line holds.
TEST(CommandLine, VersionIsTheProjects) {
    // The last case has -V among other arguments and no password file, yet it must still print the
    // version and succeed.
    const std::vector<std::string> cases[] = {
        {"--version"}, {"-V"}, {"decrypt", "-V"}, {"wrap", "--version"}, {"test", "-k", "3", "-V", "a.qivg"}};
    for (const auto& args : cases) {
        Cli cli;
        const CliRun run = cli.Run(args);
        // args.back() tells apart the cases in a failure message.
        EXPECT_EQ(run.status, 0) << args.back();
        EXPECT_EQ(run.out, std::string("qivg (angoka) ") + ANGOKA_VERSION + "\n") << args.back();
        EXPECT_EQ(run.err, "");
    }
}

// Every option a command takes, as the manual pages and scripts spell it.
const std::map<std::string, std::vector<std::string>> kOptionsOf = {
    {"encrypt",
     {"-k,--inkey", "-n,--rounds", "--name", "-o,--output", "-d,--output-dir", "-r,--recursive", "-f,--force",
      "-q,--quiet", "--password-file", "-h,--help", "-V,--version"}},
    {"decrypt",
     {"-k,--inkey", "-n,--rounds", "--no-stored-name", "-o,--output", "-d,--output-dir", "-r,--recursive",
      "-f,--force", "-q,--quiet", "--password-file", "--find-settings", "-h,--help", "-V,--version"}},
    {"test",
     {"-k,--inkey", "-n,--rounds", "-r,--recursive", "-q,--quiet", "--password-file", "--find-settings",
      "-h,--help", "-V,--version"}},
    {"wrap",
     {"-o,--output", "-d,--output-dir", "-r,--recursive", "-f,--force", "-q,--quiet", "-h,--help",
      "-V,--version"}},
    {"extract",
     {"--ext", "-o,--output", "-d,--output-dir", "-r,--recursive", "-f,--force", "-q,--quiet", "-h,--help",
      "-V,--version"}},
};

// Each command's help must show its usage line and list every option of kOptionsOf.
TEST(CommandLine, EachCommandsHelpNamesEachOfItsOptions) {
    for (const auto& [command, options] : kOptionsOf) {
        Cli cli;
        const CliRun run = cli.Run({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("qivg " + command + " [オプション] FILE..."), std::string::npos) << run.out;
        for (const std::string& option : options) {
            // The search pattern is two spaces, the option and a space, so the option must appear
            // as an indented entry, spelled with both its short and long forms where it has two.
            EXPECT_NE(run.out.find("  " + option + " "), std::string::npos) << command << " " << option;
        }
    }
}

TEST(CommandLine, HelpNamesTheCommandsExitStatusesAndWhatTheFormatIsNot) {
    Cli cli;
    const CliRun run = cli.Run({"--help"});
    EXPECT_EQ(run.status, 0);
    // The general help must list every command of kOptionsOf as an indented entry, and every exit
    // status as well.
    for (const auto& entry : kOptionsOf) EXPECT_NE(run.out.find("  " + entry.first + " "), std::string::npos);
    for (const char* status : {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "  130 ", "  141 ", "  143 "}) {
        EXPECT_NE(run.out.find(status), std::string::npos) << status;
    }
    EXPECT_NE(run.out.find("--version"), std::string::npos);
    EXPECT_NE(run.out.find("現代的な暗号ではありません"), std::string::npos);
    EXPECT_NE(run.out.find("age や GnuPG"), std::string::npos);
}

// The help in each language is what the golden files in tests/cli/golden/<language> hold, byte
// for byte, so that a change to it is seen and the manual pages and the README are brought along.
// ANGOKA_UPDATE_GOLDEN=1 writes them anew from the help as it is.
TEST(CommandLine, HelpIsTheGoldenFiles) {
    // Only the variable's presence is checked, so even an empty value or "0" turns on rewriting.
    const bool update = std::getenv("ANGOKA_UPDATE_GOLDEN") != nullptr;
    for (const std::string language : {"en", "ja"}) {
        for (const std::string command : {"", "encrypt", "decrypt", "test", "wrap", "extract"}) {
            SCOPED_TRACE(language + " " + command);
            Cli cli;
            cli.language = language;
            const CliRun run = cli.Run(command.empty() ? std::vector<std::string>{"--help"}
                                                       : std::vector<std::string>{command, "--help"});
            ASSERT_EQ(run.status, 0);
            // For example, language "en" with no command gives en/help-qivg.txt, and with
            // "encrypt" it gives en/help-encrypt.txt.
            const fs::path golden = fs::path(ANGOKA_GOLDEN_DIR) / language /
                                    ("help-" + (command.empty() ? "qivg" : command) + ".txt");
            // In update mode the file is written before the comparison, so the run passes with the
            // new text as its reference.
            if (update) WriteFile(golden, run.out);
            // A missing golden file compares against "(no golden file)", so the case fails with
            // the help shown instead of stopping the test.
            EXPECT_EQ(run.out, ReadFileIfAny(golden).value_or("(no golden file)"));
        }
    }
}

}  // namespace
}  // namespace angoka::testing
