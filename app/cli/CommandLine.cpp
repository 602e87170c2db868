/*
 * Turns qivg's arguments into Options with CLI11, and words every usage error itself so the text
 * can be translated. Build sets up the top-level app and five subcommands through Builder, which
 * binds each option to a field of one Options object. -k and -n go through a decimal check that
 * records any refused value in a RefusedNumber. ParseCommandLine rejects an unknown command and
 * NUL-holding arguments before CLI11 sees them, and catches CLI11's help, version and parse
 * exceptions, rewording parse errors through ParseProblem. After a good parse it trims --ext and
 * runs UsageProblem on combinations CLI11 does not check. It returns either the Options or an exit
 * status with the text to show.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

#include "CliMessages.h"
#include "ExitStatus.h"
#include "FormatRules.h"

namespace angoka::cli {
namespace {

constexpr Message kDescription = Message(
    "qivg: encrypts files under a password into .qivg files and decrypts them again, and disguises\n"
    "files as .bmp pictures. It does the jobs of the angoka window.");

// Ends the help of the top-level app and of the commands built with `password` set, ahead of the
// shared footer.
constexpr Message kPasswordNote = Message(
    "Password:\n"
    "  Read from the first line of the --password-file (without its LF, CR LF or CR; - is standard\n"
    "  input), or asked on the terminal without echo (twice for encrypt); never taken from the\n"
    "  command line. With neither a file nor a terminal it is a usage error. A password longer than\n"
    "  1024 characters or an empty one is refused before anything is written, and for encrypt one\n"
    "  that holds a line end or a character with no CP932 form too.\n"
    "\n");

// The first part of Footer, shared by every command's help.
constexpr Message kOutputNote = Message(
    "Output:\n"
    "  An output that exists fails that file, and nothing is written, unless -f is given. Outputs\n"
    "  are written to a temporary file and then put in place, so a failure or an interruption\n"
    "  leaves no partial file. A replaced file is a new file: its other hard links keep the old\n"
    "  content. A run never replaces its own inputs, or an output it has written, even with -f.\n"
    "  Each FILE must be a regular file. A file in /dev, /proc or /sys needs -o or -d to say where\n"
    "  its output goes.\n"
    "  A FILE of - is standard input (once), read as it comes; its output is standard output\n"
    "  unless -o names a file. -o - is standard output for any FILE. A file's bytes are never\n"
    "  written to a terminal, and a .qivg file or a bitmap is not read from one. On standard\n"
    "  output, content found damaged part-way ends the run with status 4 after what came before.\n"
    "  Progress (file, %, MB/s) is shown only when standard error is a terminal.\n"
    "\n");

// Appended by ExitStatusText after the status lines, so it sits between them and the security
// note.
constexpr Message kSeveralFilesNote = Message(
    "  With several FILEs a failure does not stop the others, and the status is that of the first\n"
    "  failure. After two or more files a last line says \"S of N files succeeded, F failed\".\n"
    "\n");

// The last part of every help text, since Footer puts it last.
constexpr Message kSecurityNote = Message(
    "Note: the .qivg format only keeps casual eyes out; it is no modern cipher. The password is\n"
    "  not a key: it is inside the file, and anyone who knows the format can read it out. The\n"
    "  transform only shifts digits, and a changed file is not detected. For real secrets use age\n"
    "  or GnuPG.");

// The exit statuses' heading and a line for each status (its number in a column of its own),
// then what holds for several files.
std::string ExitStatusText() {
    std::string text = Message("Exit status:").str() + "\n";
    for (const ExitStatusMeaning& s : kExitStatuses) {
        // Padding to five characters starts every meaning in one column: status 4 becomes "4    ",
        // so after the two-space indent the meaning starts at column 7.
        std::string number = std::to_string(s.status);
        number.resize(5, ' ');
        std::string meaning = s.meaning.str();
        // Each line break in a meaning gets seven spaces after it, so continuation lines sit under
        // the first. The search then resumes at the break plus 8, past the break and the inserted
        // spaces; "a\nb" becomes "a\n       b".
        for (std::size_t at = 0; (at = meaning.find('\n', at)) != std::string::npos; at += 8)
            meaning.insert(at + 1, 7, ' ');
        text += "  " + number + meaning + "\n";
    }
    return text + kSeveralFilesNote.str();
}

// What every command's help ends with.
std::string Footer() {
    // Output rules, then exit statuses with the several-files note, then the security note.
    return kOutputNote.str() + ExitStatusText() + kSecurityNote.str();
}

// A decimal integer: an optional "-" and digits only, leading zeros allowed.
std::optional<std::int32_t> Decimal(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // Base-10 from_chars takes a leading '-' but no '+', no "0x" and no spaces. "010" reads as 10,
    // and a value outside int32 sets an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // stop != end refuses trailing text: "0x3" stops at the 'x' and "3a" at the 'a', so both give
    // nullopt.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A number that -k or -n refused, kept for the message: CLI11 would word it in English.
struct RefusedNumber {
    // Null means no number was refused; ParseProblem uses the record only when it is set.
    const CLI::Option* option = nullptr;
    std::string value;
    int low = 0;
    int high = 0;
};

// "internal change (-10 to 10, default 0). " and what the command does with it.
std::string RangeText(std::string_view name, int low, int high, int byDefault, std::string_view use) {
    // The number's name, its lowest, highest and default value, and what the command does with it.
    return Format(Message("{1} ({2} to {3}, default {4}). {5}"),
                  {name, std::to_string(low), std::to_string(high), std::to_string(byDefault), use});
}

// Adds options to subcommands, binding each to a field of the Options and the RefusedNumber it
// holds by reference. Those objects must outlive the parse, because the callbacks write into them
// then.
class Builder {
public:
    Builder(CLI::App& app, Options& options, RefusedNumber& refused)
        : app_(app), options_(options), refused_(refused) {}

    // `password`: the command asks for one, and its help says how.
    CLI::App* Command(const std::string& name, std::string_view description, bool password) {
        // Each command is placed in the help's "Commands" group and gets the same help and version
        // flags as the top level.
        CLI::App* command = app_.add_subcommand(name, std::string(description));
        command->group(Message("Commands").str());
        // Commands without a password (wrap, extract) get only the shared footer.
        command->footer((password ? kPasswordNote.str() : std::string()) + Footer());
        command->set_help_flag("-h,--help", Message("show this help and exit").str());
        Version(command);
        return command;
    }

    // -V and --version, for qivg and after each command.
    static void Version(CLI::App* app) {
        // The version text reads "qivg (angoka) " followed by ANGOKA_VERSION.
        app->set_version_flag("-V,--version", std::string(kProgramName) + " (angoka) " + ANGOKA_VERSION,
                              Message("show the version and exit").str());
    }

    void Settings(CLI::App* command, std::string_view use) {
        // Both numbers share `use`: RangeText gives "internal change (<kMinInKey> to <kMaxInKey>,
        // default <kDefaultInKey>). " followed by it.
        Number(command, "-k,--inkey", options_.inKey, kMinInKey, kMaxInKey,
               RangeText(Message("internal change"), kMinInKey, kMaxInKey, kDefaultInKey, use));
        Number(command, "-n,--rounds", options_.rounds, kMinRounds, kMaxRounds,
               RangeText(Message("encryption count"), kMinRounds, kMaxRounds, kDefaultRounds, use));
    }

    void FindSettings(CLI::App* command) {
        // A plain flag: options_.findSettings becomes true when it is given. UsageProblem refuses
        // it together with -k or -n.
        command->add_flag("--find-settings", options_.findSettings,
                          Message("find the -k and -n that go with the password, work with the first\n"
                                  "pair found and show it (not with -k or -n). Without this option a\n"
                                  "wrong password is looked into too, and its error names what was found")
                              .str());
    }

    void Name(CLI::App* command) {
        // Only BuildEncrypt adds it. UsageProblem refuses it unless there is exactly one FILE and
        // no -r.
        Text(command, "--name", options_.name,
             Message("the file name to store inside (default: FILE's name, with CR made _).\n"
                     "A name with a line end is refused. Only with one FILE"))
            ->option_text(Message("NAME").str());
    }

    void Output(CLI::App* command, std::string_view outputUse) {
        // -o and -d go through Text, so each stays nullopt unless given; UsageProblem reads that
        // to refuse them together.
        Text(command, "-o,--output", options_.output, outputUse)->option_text(Message("PATH").str());
        Text(command, "-d,--output-dir", options_.outputDir,
             Message("write the outputs in this folder (made if missing). Under -r the\n"
                     "folders below keep their shape in it. Not with -o"))
            ->option_text(Message("DIR").str());
        // -f is a flag, so "--force=maybe" fails conversion and is reworded as an option that
        // takes no value.
        command->add_flag("-f,--force", options_.force,
                          Message("replace an output that exists. Without this option a file whose\n"
                                  "output exists fails, and nothing is written for it")
                              .str());
    }

    // `taken`: what -r takes from a folder.
    void Common(CLI::App* command, std::string_view taken) {
        // `taken` fills the {1} slot, such as "the *.qivg files", so each command says what -r
        // picks up.
        command->add_flag("-r,--recursive", options_.recursive,
                          Format(Message("a FILE that is a folder stands for {1} in it and\n"
                                         "below it (symbolic links are skipped)"),
                                 {taken}));
        command->add_flag("-q,--quiet", options_.quiet,
                          Message("show nothing but errors (no progress, summary line, OK lines of\n"
                                  "test, --find-settings values)")
                              .str());
    }

    void Password(CLI::App* command) {
        // Given as "-", this conflicts with a FILE of "-"; UsageProblem refuses that pair.
        Text(command, "--password-file", options_.passwordFile,
             Message("read the password from the first line of this file (- is standard\n"
                     "input; when that is a terminal, it is asked without echo)"))
            ->option_text(Message("FILE").str());
    }

    void Files(CLI::App* command) {
        // FILE is required, so a command with no file raises CLI11's RequiredError, which
        // ParseProblem words as a missing FILE.
        command
            ->add_option("FILE", options_.files, Message("the files to work on (- is standard input)").str())
            ->required()
            ->option_text("...");
    }

private:
    // A number in [low, high], always read as decimal: CLI11 alone would take "010" for eight
    // and accept "0x3", which the window's spin boxes never show.
    void Number(CLI::App* command, const std::string& names, std::int32_t& target, int low, int high,
                const std::string& description) {
        // The callback assumes Decimal succeeds: the check attached below refuses any text Decimal
        // would not read or that lies outside [low, high].
        CLI::Option* option = command->add_option_function<std::string>(
            names, [&target](const std::string& value) { target = *Decimal(value); }, description);
        // The builder is gone when the command line is parsed: what the check keeps is the record.
        const CLI::Validator decimal(
            [&refused = refused_, option, low, high](std::string& value) {
                // "-k 011" passes as 11 if 11 is in range. A value past `high` is stored in the
                // record, and the non-empty return makes CLI11 raise a ValidationError, which
                // ParseProblem rewords from the record.
                const std::optional<std::int32_t> number = Decimal(value);
                if (number && *number >= low && *number <= high) return std::string();
                refused = {option, value, low, high};
                return std::string("refused");  // never shown: the message is made from the record
            },
            "");
        // A word for an option's value in the help (N, NAME, PATH, DIR, FILE, EXT), as the
        // manual page writes it too.
        option->check(decimal)->option_text(Message("N").str());
    }

    // An option whose value is kept only when it is given.
    static CLI::Option* Text(CLI::App* command, const std::string& names, std::optional<std::string>& target,
                             std::string_view description) {
        // The target is written only when the option is given, so an absent option leaves it
        // nullopt for the later checks.
        return command->add_option_function<std::string>(
            names, [&target](const std::string& value) { target = value; }, std::string(description));
    }

    CLI::App& app_;
    Options& options_;
    RefusedNumber& refused_;
};

// The `use` sentence for decrypt and test, whose -k and -n must equal encrypt's.
constexpr Message kSameAsEncrypt = Message("Give the value used to encrypt");
constexpr Message kOutputUse =
    Message("the output (only with one FILE; no folder is made). - is standard output");

// Encrypt takes the settings, --name, output options, -r/-q, the password file and FILE.
CLI::App* BuildEncrypt(Builder& b) {
    CLI::App* encrypt = b.Command("encrypt",
                                  Message("encrypt each FILE into FILE.qivg beside it, storing FILE's name\n"
                                          "(or --name; none for standard input) inside; a character with no\n"
                                          "CP932 form is stored as '?'"),
                                  true);
    b.Settings(encrypt, Message("Decryption needs the same value"));
    b.Name(encrypt);
    b.Output(encrypt, kOutputUse);
    b.Common(encrypt, Message("every file but *.qivg"));
    b.Password(encrypt);
    b.Files(encrypt);
    return encrypt;
}

// `options` is passed in because --no-stored-name is bound straight to it, outside the Builder.
CLI::App* BuildDecrypt(Builder& b, Options& options) {
    CLI::App* decrypt =
        b.Command("decrypt",
                  Message("decrypt each FILE under the name stored inside, in FILE's folder. When\n"
                          "that name is no safe file name (it holds a folder, begins with '.' or\n"
                          "'-' ...) or under --no-stored-name, the output is FILE without .qivg\n"
                          "(FILE.out when it does not end in .qivg). A symbolic link where the\n"
                          "stored name points is never followed. Standard input's name is not\n"
                          "used: it goes to standard output, or to -o"),
                  true);
    b.Settings(decrypt, kSameAsEncrypt);
    // A plain flag on decrypt alone; test writes nothing, so it does not need it.
    decrypt->add_flag("--no-stored-name", options.noStoredName,
                      Message("do not name the output after the name stored inside").str());
    b.Output(decrypt, kOutputUse);
    b.Common(decrypt, Message("the *.qivg files"));
    b.Password(decrypt);
    b.FindSettings(decrypt);
    b.Files(decrypt);
    return decrypt;
}

// Test gets no -o, -d or -f, since it writes no file.
CLI::App* BuildTest(Builder& b) {
    CLI::App* test =
        b.Command("test",
                  Message("check that each FILE decrypts, writing nothing. Each good file gives a\n"
                          "line \"FILE: OK (stored name, N bytes)\" on standard output"),
                  true);
    b.Settings(test, kSameAsEncrypt);
    b.Common(test, Message("the *.qivg files"));
    b.Password(test);
    b.FindSettings(test);
    b.Files(test);
    return test;
}

// Wrap asks for no password (`false`), so its help lacks the password note.
CLI::App* BuildWrap(Builder& b) {
    CLI::App* wrap =
        b.Command("wrap",
                  Message("put a 118-byte BMP header in front of each FILE, named as FILE up to its\n"
                          "last '.' followed by bmp (a.b.c -> a.b.bmp, README -> README.bmp)"),
                  false);
    b.Output(wrap, kOutputUse);
    b.Common(wrap, Message("every file but *.bmp"));
    b.Files(wrap);
    return wrap;
}

CLI::App* BuildExtract(Builder& b, Options& options) {
    CLI::App* extract =
        b.Command("extract",
                  Message("write each FILE without its first 118 bytes, named as FILE up to its\n"
                          "last '.' followed by EXT (photo.bmp -> photo.qivg)"),
                  false);
    // --ext is bound directly, so it keeps the Options default until given. A leading '.' is
    // dropped after the parse, and an empty value or one with '/' is refused.
    extract
        ->add_option("--ext", options.extension,
                     Message("the extension to give (default qivg; a leading '.' is dropped)").str())
        ->option_text(Message("EXT").str());
    b.Output(extract, kOutputUse);
    b.Common(extract, Message("the *.bmp files"));
    b.Files(extract);
    return extract;
}

// Sets up qivg itself and every command with the options it takes; `commands` learns which is
// which, and `refused` which number was refused.
void Build(CLI::App& app, Options& options, std::vector<std::pair<CLI::App*, Command>>& commands,
           RefusedNumber& refused) {
    // The help's headings and the words of its usage line.
    auto formatter = app.get_formatter();
    // Relabels CLI11's help headings and usage words with catalogue texts, so they can be
    // translated.
    formatter->label("Usage", Message("Usage").str());
    formatter->label("OPTIONS", Message("OPTIONS").str());
    formatter->label("SUBCOMMAND", Message("COMMAND").str());
    formatter->label("Positionals", Message("Arguments").str());
    formatter->label("REQUIRED", Message("REQUIRED").str());
    // Widens the option column of the help to 26 characters.
    formatter->column_width(26);
    app.option_defaults()->group(Message("Options").str());
    app.set_help_flag("-h,--help",
                      Message("show this help and exit (a command's help: qivg COMMAND --help)").str());
    Builder::Version(&app);
    app.footer(kPasswordNote.str() + Footer());
    // Exactly one command is required. With none, CLI11 raises RequiredError and ParseProblem,
    // finding no parsed command, says the command is missing.
    app.require_subcommand(1);

    Builder b(app, options, refused);
    // Each subcommand is paired with its Command value, so findParsed can name the one CLI11 marks
    // as parsed.
    commands = {{BuildEncrypt(b), Command::Encrypt},
                {BuildDecrypt(b, options), Command::Decrypt},
                {BuildTest(b), Command::Test},
                {BuildWrap(b), Command::Wrap},
                {BuildExtract(b, options), Command::Extract}};
}

bool Given(const CLI::App& command, const std::string& name) {
    // A count above zero means the option appeared on the command line. options.inKey and
    // options.rounds cannot tell that, since they hold a value either way.
    const CLI::Option* option = command.get_option_no_throw(name);
    return option && option->count() > 0;
}

// The checks on options that go together, which CLI11 would word in English; empty when the
// options make sense.
std::string_view UsageProblem(const Options& options, const CLI::App& command) {
    // Checks run in this order and the first that fails is reported, so only one problem is shown
    // even when several hold.
    if (options.findSettings && (Given(command, "--inkey") || Given(command, "--rounds"))) {
        return kFindSettingsExcludesSettings;
    }
    if (options.output && options.outputDir) return kOutputExcludesOutputDir;
    // A single "-" counts as one file; -r makes even one FILE possibly many.
    const bool oneFile = options.files.size() == 1 && !options.recursive;
    // A FILE of kStandardStream ("-" in the help) may appear only once.
    if (std::count(options.files.begin(), options.files.end(), kStandardStream) > 1)
        return kStandardInputTwice;
    if (options.ReadsStandardInput() && options.passwordFile == kStandardStream) return kStandardInputForBoth;
    if (options.output && !oneFile) return kOutputNeedsOneFile;
    if (options.name && !oneFile) return kNameNeedsOneFile;
    // This runs after a leading '.' has been trimmed, so "--ext ." becomes empty and is refused,
    // as is "--ext a/b".
    if (options.extension.empty() || options.extension.find('/') != std::string::npos) return kBadExtension;
    return {};
}

// How the user wrote `option` the last time it was given ("-k" or "--inkey"), or its first
// long name when that cannot be told (a short one in a cluster such as "-fk").
std::string Spelling(const CLI::Option& option, const std::vector<std::string>& args) {
    // Starts from the option's own name and overwrites it at each matching argument, so the last
    // spelling wins. Scanning stops at "--".
    std::string spelled = option.get_name();
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg.starts_with("--")) {
            // "--inkey=3" yields "--inkey", and check_lname is asked about "inkey".
            const std::string name = arg.substr(0, arg.find('='));
            if (option.check_lname(name.substr(2))) spelled = name;
        } else if (arg.size() > 1 && arg[0] == '-' && option.check_sname(arg.substr(1, 1))) {
            spelled = arg.substr(0, 2);
        }
    }
    return spelled;
}

// The option of `command` that `arg` names last: "--inkey", "--inkey=3", "-k", or the "k" that
// ends "-fk".
const CLI::Option* NamedBy(const CLI::App& command, const std::string& arg) {
    for (const CLI::Option* option : command.get_options()) {
        // For a long option without '=', find gives npos and npos - 2 still reaches the end, so
        // "--inkey" and "--inkey=3" both check "inkey". For a short one only the last letter
        // counts, so "-fk" names -k. Anything else names nothing.
        const bool named = arg.starts_with("--") ? option->check_lname(arg.substr(2, arg.find('=') - 2))
                           : arg.size() > 1 && arg[0] == '-' ? option->check_sname(arg.substr(arg.size() - 1))
                                                             : false;
        if (named) return option;
    }
    return nullptr;
}

// What CLI11 refused, in qivg's words. `command` is the command given, if any.
std::string ParseProblem(const CLI::ParseError& error, const CLI::App& app, const CLI::App* command,
                         const std::vector<std::string>& args, const RefusedNumber& refused) {
    // An argument that nothing took: an unknown option, or one where no argument is expected.
    std::vector<std::string> extra = app.remaining();
    // The command's leftovers follow the top-level ones, so the first unconsumed argument overall
    // is reported.
    if (command) {
        const std::vector<std::string> more = command->remaining();
        extra.insert(extra.end(), more.begin(), more.end());
    }
    // A "--" left over is only the end-of-options marker, not an extra argument.
    extra.erase(std::remove(extra.begin(), extra.end(), "--"), extra.end());  // the end of the options
    if (!extra.empty()) {
        const std::string& first = extra.front();
        // "-x" is reported as an unknown option; "extra" (or a lone "-") as an unexpected
        // argument.
        return Format(first.size() > 1 && first[0] == '-' ? kUnknownOption : kExtraArgument, {first});
    }
    // Option lookups go to the command when one was parsed, otherwise to the top-level app.
    const CLI::App& given = command ? *command : app;
    // With a command parsed, the missing required item is FILE; without one it is the command
    // itself.
    if (dynamic_cast<const CLI::RequiredError*>(&error)) return command ? kNoFile.str() : kNoCommand.str();
    // Only a record set by the decimal check gives the range message. Other validation errors
    // reach the generic text at the end.
    if (dynamic_cast<const CLI::ValidationError*>(&error) && refused.option) {
        return Format(kNotInRange, {Spelling(*refused.option, args), refused.value,
                                    std::to_string(refused.low), std::to_string(refused.high)});
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        for (const CLI::Option* option : given.get_options()) {
            // A single-value option given twice, as in "-k 1 -k 2", is reported through Spelling
            // as "option '-k' is given more than once".
            if (option->nonpositional() && option->get_items_expected_max() == 1 && option->count() > 1)
                return Format(kOptionRepeated, {Spelling(*option, args)});
        }
        // Only the last argument can lack the value it needs.
        if (const CLI::Option* option = args.empty() ? nullptr : NamedBy(given, args.back()))
            return Format(kOptionNeedsValue, {Spelling(*option, args)});
    }
    // "--force=maybe" gives the -f option through NamedBy. Its expected maximum of 0 marks a flag,
    // so the message quotes "--force".
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        // A flag given a value it cannot take: "--force=maybe".
        for (const std::string& arg : args) {
            const CLI::Option* option = arg.find('=') == std::string::npos ? nullptr : NamedBy(given, arg);
            if (option && option->get_expected_max() == 0)
                return Format(kFlagTakesNoValue, {arg.substr(0, arg.find('='))});
        }
    }
    // Any other error gets this generic text.
    return kBadCommandLine.str();
}

CommandLine UsageError(std::string_view problem) {
    CommandLine result;
    // For example: "qivg: missing FILE" then "qivg: Try 'qivg --help' for more information.", each
    // on its own line.
    result.status = kExitUsage;
    result.err = std::string(kProgramName) + ": " + Format(kUsageError, {problem}) + "\n" +
                 std::string(kProgramName) + ": " + kUsageHint.str() + "\n";
    return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CLI::App app(kDescription.str(), std::string(kProgramName));
    Options options;
    std::vector<std::pair<CLI::App*, Command>> commands;
    RefusedNumber refused;
    // Build must run first: the command table and every option binding point into the locals
    // declared above.
    Build(app, options, commands, refused);

    // CLI11 would only say that a command is missing.
    const auto named = [&args](const auto& command) { return command.first->get_name() == args[0]; };
    // Arguments starting with "-", such as "--help" or "-V", go on to CLI11; "qivg frobnicate" is
    // stopped here as an unknown command.
    if (!args.empty() && !args[0].starts_with("-") && std::none_of(commands.begin(), commands.end(), named)) {
        return UsageError(Format(kUnknownCommand, {args[0]}));
    }
    // A C string ends at its first NUL: such an argument would name another file.
    const auto hasNul = [](const std::string& arg) { return arg.find('\0') != std::string::npos; };
    if (std::any_of(args.begin(), args.end(), hasNul)) return UsageError(kNulInArgument);
    // "qivg" fills argv[0]. The other pointers point into `args`, which stays alive for the whole
    // call.
    std::vector<const char*> argv{"qivg"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const CLI::App* parsed = nullptr;
    // Records the command CLI11 marked parsed, both in options.command and in `parsed`; parsed
    // stays null when no command was reached.
    const auto findParsed = [&] {
        for (const auto& [command, which] : commands) {
            if (command->parsed()) {
                options.command = which;
                parsed = command;
            }
        }
    };
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        // Help and version end the run with kExitOk and their text, and carry no Options.
        return {std::nullopt, kExitOk, app.help(), {}};
    } catch (const CLI::CallForVersion& version) {
        return {std::nullopt, kExitOk, std::string(version.what()) + "\n", {}};
    } catch (const CLI::ParseError& error) {
        // On a parse error the command may or may not have been reached; ParseProblem accepts a
        // null command.
        findParsed();
        return UsageError(ParseProblem(error, app, parsed, args, refused));
    }
    // After a good parse require_subcommand(1) has ensured one command, so `parsed` is set for
    // UsageProblem below.
    findParsed();
    // "--ext .jpg" means what "--ext jpg" means, not "photo..jpg".
    if (options.extension.starts_with('.')) options.extension.erase(0, 1);
    if (const std::string_view problem = UsageProblem(options, *parsed); !problem.empty())
        return UsageError(problem);
    return {std::move(options), kExitOk, {}, {}};
}

}  // namespace angoka::cli
