#pragma once
// The texts qivg shows, in English here and in the user's language on the screen (Language.h).
// The window keeps its own fixed Japanese texts (the engine's Messages.h); where qivg tells the
// same thing, its Japanese catalogue gives exactly the window's words.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "CodecTypes.h"
#include "Language.h"
#include "QivgCodec.h"

namespace angoka::cli {

inline constexpr std::string_view kProgramName = "qivg";

// Password input.
inline constexpr Message kPasswordPrompt = Message("Password: ");
inline constexpr Message kConfirmPrompt = Message("Password (again): ");
inline constexpr Message kConfirmMismatch = Message("the passwords do not match");
inline constexpr Message kNoPasswordSource =
    Message("no terminal to ask for the password: give a file holding it with --password-file");

// Usage errors. A usage error's line, with {1} saying what is wrong.
inline constexpr Message kUsageError = Message("{1}");
inline constexpr Message kUsageHint = Message("Try 'qivg --help' for more information.");
inline constexpr Message kUnknownCommand = Message("unknown command '{1}'");
inline constexpr Message kNoCommand = Message("missing command");
inline constexpr Message kNoFile = Message("missing FILE");
inline constexpr Message kUnknownOption = Message("unknown option '{1}'");
inline constexpr Message kExtraArgument = Message("unexpected argument '{1}'");
inline constexpr Message kOptionNeedsValue = Message("option '{1}' needs a value");
inline constexpr Message kOptionRepeated = Message("option '{1}' is given more than once");
inline constexpr Message kFlagTakesNoValue = Message("option '{1}' takes no value");
inline constexpr Message kBadCommandLine = Message("the command line cannot be read");
// -k or -n given something else than a decimal number in its range: the option as the user
// wrote it, the value, the lowest and the highest number.
inline constexpr Message kNotInRange = Message("{1}: '{2}' is not a decimal number from {3} to {4}");
inline constexpr Message kForceHint = Message("(-f replaces it)");
inline constexpr Message kOutputNeedsOneFile = Message("-o needs exactly one FILE and no -r");
inline constexpr Message kNameNeedsOneFile = Message("--name needs exactly one FILE and no -r");
inline constexpr Message kOutputExcludesOutputDir = Message("-o and -d cannot be used together");
inline constexpr Message kFindSettingsExcludesSettings =
    Message("--find-settings cannot be used with -k or -n");
inline constexpr Message kStdoutIsTerminal =
    Message("standard output is a terminal: not writing there; send it to a pipe or a file");
inline constexpr Message kStdinIsTerminal =
    Message("standard input is a terminal: not reading it; give it from a pipe or a file");
inline constexpr Message kStandardInputTwice = Message("standard input (-) can be a FILE only once");
inline constexpr Message kStandardInputForBoth =
    Message("FILE - and --password-file - cannot be used together (both are standard input)");
inline constexpr Message kBadExtension = Message("--ext needs an extension that is not empty and has no /");
inline constexpr Message kNulInArgument = Message("an argument cannot hold a NUL character");

// Files.
inline constexpr Message kIsFolder = Message("is a folder (add -r to work on the files in it)");
inline constexpr Message kNotRegularFile = Message("not a regular file");
inline constexpr Message kOutputFolderMissing =
    Message("the output's folder does not exist (only -d makes folders)");
inline constexpr Message kSystemFolderNeedsOutput =
    Message("no output is written in /dev, /proc or /sys: name one with -o or -d");
inline constexpr Message kStandardOutput = Message("standard output");
inline constexpr Message kStandardInput = Message("standard input");
std::string StandardOutputFailedText(const std::error_code& error);
// Why a stored name did not name the output: each completes "the stored name ...".
inline constexpr Message kNameHasSeparator = Message("holds a folder separator (/ or \\)");
inline constexpr Message kNameHasControl = Message("holds a control character");
inline constexpr Message kNameTooLong = Message("is too long");
inline constexpr Message kNameLeadingDot = Message("begins with '.' (a hidden file)");
inline constexpr Message kNameLeadingDash = Message("begins with '-' (read as an option)");
inline constexpr Message kNameSpaceAtEnd = Message("begins or ends with a space");
inline constexpr Message kNameTrailingDot = Message("ends with '.'");
inline constexpr Message kNameUnreadable = Message("holds bytes that are no CP932 character");
// The stored name, why it was not used, and the output written instead.
std::string UnusedNameText(const std::string& name, std::string_view why, const std::string& output);
// After an encryption whose stored name has characters with no CP932 form.
std::string StoredAsText(const std::string& readBack);
// After the refusal of a symbolic link where a stored name points.
inline constexpr Message kStoredNameLinkNote =
    Message(" (a symbolic link where the stored name points is never followed)");

// An output that one run may not write, even with -f (`output` as it is shown).
std::string WrittenThisRunText(const std::string& output);
std::string InputOfThisRunText(const std::string& output);

// The headline for an outcome, as the engine's OutcomeText gives it to the window. Ok has none.
Message OutcomeMessage(Outcome outcome);
// A run never writes over the file it reads.
inline constexpr Message kOutputIsSource = Message("the output is the input file itself");
// `message` followed by why it happened.
std::string WithReason(std::string_view message, const std::error_code& error);
// Why a file operation failed, as the engine's ReasonText gives it to the window: a text of
// qivg's for the failures a user can meet, followed by the system's own in parentheses (unless
// qivg's is the system's English left untranslated); the system's text alone for the rest.
std::string ReasonText(const std::error_code& error);
// The two numbers a decryption needs, as the engine's SettingsText gives them to the window.
std::string SettingsText(const QivgSettings& settings);
// --find-settings chose these.
std::string SettingsUsedText(const QivgSettings& settings);
// Added to the message of a file that is no .qivg file, or does not open, when it begins like
// a wrapped bitmap.
inline constexpr Message kWrappedBmpHint =
    Message(" (a bitmap made by wrap: take the file out with qivg extract, then decrypt it)");
// Added to a wrong password's message when the finder knows better.
std::string SettingsHintText(const QivgSettings& settings);

// The line `test` writes for a good file: "a.qivg: OK (a.txt, 1234 bytes)".
std::string TestedLine(const std::string& file, const std::string& storedName, std::uint64_t bytes);

// The last line of a run over several files: "2 of 3 files succeeded, 1 failed".
std::string SummaryText(int total, int succeeded);

}  // namespace angoka::cli
