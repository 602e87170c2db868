// qivg's languages: what CLI11 refuses reaches the user in qivg's own words in English and in
// Japanese; the Japanese catalogue says what the window says wherever qivg tells the same thing;
// numbers take their plural forms; values are put into texts as they are.
#include <cerrno>

#include "CliHarness.h"
#include "CliMessages.h"
#include "Errors.h"
#include "Messages.h"
#include "Utf.h"

namespace angoka::testing {
namespace {

// Every command line here is refused by CLI11 itself, before qivg's own checks: `en` and `ja`
// are what qivg says of it.
struct ParseErrorCase {
    // The label names the instantiated test through the generator given to
    // INSTANTIATE_TEST_SUITE_P, and it is all that PrintTo shows of a case.
    const char* label;
    // The command line as the harness takes it, with no program name; a case that names a file
    // names the relative "a".
    std::vector<std::string> args;
    // The English text that follows "qivg: " on the first error line; `ja` is the text that
    // follows the Japanese usage-error prefix.
    const char* en;
    const char* ja;
};

// Lets googletest name a failing parameter by its label instead of dumping the struct's bytes.
void PrintTo(const ParseErrorCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseError : public CliTest, public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParseError, IsSaidInTheUsersLanguageWithStatusTwo) {
    // "a" exists so that a case naming it is refused only by parsing; the last check expects it to
    // stay the only entry.
    WriteFile(dir_ / "a", "x");
    const WorkingFolder here(dir_.path());  // the cases name "a": a faulty run writes only here
    // Each language gets a full run of the same command line, so the English and Japanese texts
    // are checked for the same refusal.
    for (const std::string language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        cli_.language = language;
        const CliRun run = cli_.Run(GetParam().args);
        // Status 2 marks a usage error, the same status the encrypt checks expect for a bad --name
        // or a terminal on standard output.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // For "unknown_command" in English this expects "qivg: unknown command 'compress'" and
        // then the hint line; in Japanese the case's text sits after "使い方が正しくありません: ".
        EXPECT_EQ(run.err, language == "en"
                               ? "qivg: " + std::string(GetParam().en) +
                                     "\nqivg: Try 'qivg --help' for more information.\n"
                               : "qivg: 使い方が正しくありません: " + std::string(GetParam().ja) +
                                     "\nqivg: 使い方は qivg --help で表示されます\n");
    }
    // No refused run left an output or a temporary file beside "a".
    EXPECT_EQ(dir_.Names(), std::set<std::string>{"a"});
}

// The generator turns each label into the test's name, so labels must be unique and usable as
// identifiers; in "value_empty" the Japanese text shows two spaces because the empty value is put
// in as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseError,
    ::testing::Values(
        ParseErrorCase{"no_command", {}, "missing command", "コマンドがありません"},
        ParseErrorCase{"unknown_command",
                       {"compress", "a"},
                       "unknown command 'compress'",
                       "知らないコマンドです: compress"},
        ParseErrorCase{
            "unknown_option", {"--frob"}, "unknown option '--frob'", "知らないオプションです: --frob"},
        ParseErrorCase{"unknown_option_of_a_command",
                       {"wrap", "--frob", "a"},
                       "unknown option '--frob'",
                       "知らないオプションです: --frob"},
        ParseErrorCase{"unknown_option_with_a_value",
                       {"wrap", "--frob=1", "a"},
                       "unknown option '--frob=1'",
                       "知らないオプションです: --frob=1"},
        ParseErrorCase{"unknown_letter_among_flags",
                       {"wrap", "-fx", "a"},
                       "unknown option '-x'",
                       "知らないオプションです: -x"},
        ParseErrorCase{"unknown_option_without_file",
                       {"wrap", "--frob"},
                       "unknown option '--frob'",
                       "知らないオプションです: --frob"},
        ParseErrorCase{"option_before_the_command",
                       {"-k", "3", "decrypt", "a"},
                       "unknown option '-k'",
                       "知らないオプションです: -k"},
        ParseErrorCase{"option_of_another_command",
                       {"wrap", "--name", "n", "a"},
                       "unknown option '--name'",
                       "知らないオプションです: --name"},
        ParseErrorCase{
            "argument_after_the_end_of_options", {"--", "a"}, "unexpected argument 'a'", "余分な引数です: a"},
        ParseErrorCase{"standard_input_for_a_command", {"-"}, "unexpected argument '-'", "余分な引数です: -"},
        ParseErrorCase{"no_file", {"wrap"}, "missing FILE", "FILE がありません"},
        ParseErrorCase{
            "no_file_after_options", {"decrypt", "-k", "3", "-f"}, "missing FILE", "FILE がありません"},
        ParseErrorCase{"value_above_the_range",
                       {"test", "-k", "11", "a"},
                       "-k: '11' is not a decimal number from -10 to 10",
                       "-k: 11 は -10〜10 の10進数の整数ではありません"},
        ParseErrorCase{"value_below_the_range",
                       {"test", "--rounds=0", "a"},
                       "--rounds: '0' is not a decimal number from 1 to 30",
                       "--rounds: 0 は 1〜30 の10進数の整数ではありません"},
        ParseErrorCase{"value_not_decimal",
                       {"test", "--inkey", "0x3", "a"},
                       "--inkey: '0x3' is not a decimal number from -10 to 10",
                       "--inkey: 0x3 は -10〜10 の10進数の整数ではありません"},
        ParseErrorCase{"value_empty",
                       {"test", "-n", "", "a"},
                       "-n: '' is not a decimal number from 1 to 30",
                       "-n:  は 1〜30 の10進数の整数ではありません"},
        ParseErrorCase{"no_value_at_the_end",
                       {"decrypt", "a", "-k"},
                       "option '-k' needs a value",
                       "オプション -k には値が要ります"},
        ParseErrorCase{"no_value_for_a_long_option",
                       {"extract", "a", "--ext"},
                       "option '--ext' needs a value",
                       "オプション --ext には値が要ります"},
        ParseErrorCase{"no_value_for_the_password_file",
                       {"test", "a", "--password-file"},
                       "option '--password-file' needs a value",
                       "オプション --password-file には値が要ります"},
        ParseErrorCase{"option_given_twice",
                       {"encrypt", "--name", "x", "--name", "y", "a"},
                       "option '--name' is given more than once",
                       "オプション --name が二度以上指定されています"},
        ParseErrorCase{"option_given_twice_by_both_names",
                       {"test", "-k", "1", "--inkey", "2", "a"},
                       "option '--inkey' is given more than once",
                       "オプション --inkey が二度以上指定されています"},
        ParseErrorCase{"flag_with_a_value",
                       {"wrap", "--force=maybe", "a"},
                       "option '--force' takes no value",
                       "オプション --force には値を付けられません"}),
    [](const auto& info) { return std::string(info.param.label); });

// The texts that qivg and the window share: what the Japanese catalogue gives for qivg's English
// is the window's own text, so that the two never drift apart, and English has a text of its own.
class WindowTexts : public CliTest {
protected:
    // The catalogue is switched before `text` runs, so the text is built in that language; the
    // switch is not undone on return, so each call sets its language again.
    std::string InLanguage(const std::string& language, const std::function<std::string()>& text) {
        cli::UseLanguage(ANGOKA_CATALOGUE_DIR, language);
        return text();
    }
};

// Walks every integer from 0 up to InternalError, casting each one to an Outcome.
TEST_F(WindowTexts, EveryOutcome) {
    for (int i = 0; i <= static_cast<int>(Outcome::InternalError); ++i) {
        const auto outcome = static_cast<Outcome>(i);
        SCOPED_TRACE(i);
        const auto text = [outcome] { return cli::OutcomeMessage(outcome).str(); };
        const std::string en = InLanguage("en", text);
        // The Japanese text must equal the window's UTF-16 text after conversion, so the two
        // catalogues cannot drift apart.
        EXPECT_EQ(InLanguage("ja", text), ToUtf8(OutcomeText(outcome)));
        // Only Ok has an empty English text; every failure outcome says something.
        EXPECT_EQ(en.empty(), outcome == Outcome::Ok) << en;
        if (outcome != Outcome::Ok) {
            // A failure's English text that equals the Japanese one would mean the English entry
            // fell back to the shared text.
            EXPECT_NE(en, InLanguage("ja", text)) << "an English text of qivg's own";
        }
    }
}

// Every errno, and the engine's own codes: in Japanese the window's reason; in English the
// system's text, after qivg's own when that says something else.
TEST_F(WindowTexts, EveryReason) {
    // The engine's own codes come first, then every errno from 1 to 133 wrapped by SystemError.
    std::vector<std::error_code> errors = {make_error_code(Errc::SourceChanged),
                                           make_error_code(Errc::NotRegularFile)};
    for (int error = 1; error < 134; ++error) errors.push_back(SystemError(error));
    for (const std::error_code& error : errors) {
        SCOPED_TRACE(error.value());
        // The system's text is in the language too.
        const auto text = [&error] { return cli::ReasonText(error); };
        // The window's ReasonText gives UTF-16, hence ToUtf8 before comparing with the CLI text.
        const auto window = [&error] { return ToUtf8(ReasonText(error)); };
        const auto system = [&error] { return error.message(); };
        EXPECT_EQ(InLanguage("ja", text), InLanguage("ja", window));
        const std::string en = InLanguage("en", text);
        const std::string enSystem = InLanguage("en", system);
        // English is either the system's message alone or qivg's text followed by the message in
        // parentheses, e.g. "text (message)".
        EXPECT_TRUE(en == enSystem || en.ends_with(" (" + enSystem + ")")) << en;
    }
}

TEST_F(WindowTexts, SettingsAndTheOtherSharedTexts) {
    // The two range ends, -10 with 1 and 0 with 30, and a middle pair.
    for (const QivgSettings settings : {QivgSettings{-10, 1}, QivgSettings{0, 30}, QivgSettings{3, 5}}) {
        const auto text = [settings] { return cli::SettingsText(settings); };
        EXPECT_EQ(InLanguage("ja", text), ToUtf8(SettingsText(settings.inKey, settings.rounds)));
        // English shows the settings as options: {3, 5} gives "-k 3 -n 5".
        EXPECT_EQ(InLanguage("en", text),
                  "-k " + std::to_string(settings.inKey) + " -n " + std::to_string(settings.rounds));
    }
    const std::error_code full = SystemError(ENOSPC);
    // In Japanese, WithReason joins the text, "。", the window's reason label and the window's
    // reason for ENOSPC.
    EXPECT_EQ(InLanguage("ja", [&] { return cli::WithReason("x", full); }),
              InLanguage("ja", [&] { return "x。" + ToUtf8(kReasonLabel) + ToUtf8(ReasonText(full)); }));
    // The CLI's text for an output that is its own source must be the window's text.
    EXPECT_EQ(InLanguage("ja", [] { return cli::kOutputIsSource.str(); }), ToUtf8(kOutputIsSource));
}

// The number in a text picks its form: one byte, two bytes; Japanese has one form for all.
TEST_F(WindowTexts, NumbersTakeTheirPluralForms) {
    // 0 and 1 test the plural edge in English; 1001 checks that a number ending in 1 still takes
    // "bytes".
    const struct {
        std::uint64_t bytes;
        const char* en;
        const char* ja;
    } tested[] = {
        {0, "f: OK (n, 0 bytes)\n", "f: OK (n, 0 バイト)\n"},
        {1, "f: OK (n, 1 byte)\n", "f: OK (n, 1 バイト)\n"},
        {2, "f: OK (n, 2 bytes)\n", "f: OK (n, 2 バイト)\n"},
        {1001, "f: OK (n, 1001 bytes)\n", "f: OK (n, 1001 バイト)\n"},
    };
    for (const auto& c : tested) {
        EXPECT_EQ(InLanguage("en", [&] { return cli::TestedLine("f", "n", c.bytes); }), c.en);
        EXPECT_EQ(InLanguage("ja", [&] { return cli::TestedLine("f", "n", c.bytes); }), c.ja);
    }
    // SummaryText takes the total and the successes; the failures are their difference, so (3, 2)
    // reports 1 failed, and a total of 1 takes the singular "file".
    EXPECT_EQ(InLanguage("en", [] { return cli::SummaryText(1, 0); }), "0 of 1 file succeeded, 1 failed");
    EXPECT_EQ(InLanguage("en", [] { return cli::SummaryText(3, 2); }), "2 of 3 files succeeded, 1 failed");
    EXPECT_EQ(InLanguage("ja", [] { return cli::SummaryText(3, 2); }), "3 件中 2 件成功、1 件失敗");
}

// Placeholders are numbered from 1, and "{2} before {1}" shows the order of the values plays no
// part.
TEST(Format, PutsEachValueWhereTheTextSaysOnce) {
    EXPECT_EQ(cli::Format("{2} before {1}", {"one", "two"}), "two before one");
    EXPECT_EQ(cli::Format("{1}{1}", {"a"}), "aa");
    // Substitution is one pass: the value "{2}" put in for {1} is not expanded again into "x".
    EXPECT_EQ(cli::Format("{1} and {2}", {"{2}", "x"}), "{2} and x") << "a value is not read again";
    // {3} has no value, {0} is below the first number, {x} is not a number and "{1" is unclosed,
    // so all four stay as written.
    EXPECT_EQ(cli::Format("{3} {0} {x} {1", {"a"}), "{3} {0} {x} {1") << "no such value: the text stays";
}

// A run in English, end to end: a name that looks like a placeholder is shown as it is.
class English : public CliTest {};

// Three inputs: one file that wraps, a name that does not exist, and a folder given without -r.
TEST_F(English, RunReportsEachFileAndTheSummary) {
    WriteFile(dir_ / "a.txt", "abc");
    cli_.language = "en";
    // "{1}.txt" is never created, so its error line must show the name with its braces and no
    // value put in.
    const CliRun run = cli_.Run({"wrap", Arg(dir_ / "a.txt"), Arg(dir_ / "{1}.txt"), Arg(dir_.path())});
    // One failure among the files is enough to make the run's status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qivg: " + Arg(dir_ / "{1}.txt") + ": file not found\n" + "qivg: " + Arg(dir_.path()) +
                           ": is a folder (add -r to work on the files in it)\n" +
                           "qivg: 1 of 3 files succeeded, 2 failed\n");
    // The first run wrote a.bmp, so wrapping a.txt again without -f is refused and names that
    // output.
    EXPECT_EQ(cli_.Run({"wrap", Arg(dir_ / "a.txt")}).err,
              "qivg: " + Arg(dir_ / "a.bmp") + ": the output already exists (-f replaces it)\n");
}

}  // namespace
}  // namespace angoka::testing
