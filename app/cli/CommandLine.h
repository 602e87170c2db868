#pragma once
// qivg's command line: the commands, their options and the usage checks that need nothing
// but the arguments.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormatRules.h"
#include "Utf.h"

namespace angoka::cli {

enum class Command { Encrypt, Decrypt, Test, Wrap, Extract };

// The name that stands for standard input as a FILE or a password file, and for standard output
// as -o.
inline constexpr std::string_view kStandardStream = "-";

struct Options {
    Command command = Command::Encrypt;
    std::vector<std::string> files;
    std::int32_t inKey = kDefaultInKey;              // -k
    std::int32_t rounds = kDefaultRounds;            // -n
    std::optional<std::string> name;                 // --name
    bool noStoredName = false;                       // --no-stored-name
    std::optional<std::string> output;               // -o; "-" is standard output
    std::optional<std::string> outputDir;            // -d
    bool recursive = false;                          // -r
    bool force = false;                              // -f
    bool quiet = false;                              // -q
    std::optional<std::string> passwordFile;         // --password-file; "-" is standard input
    bool findSettings = false;                       // --find-settings
    std::string extension = ToUtf8(kQivgExtension);  // --ext

    bool ToStandardOutput() const { return output == kStandardStream; }
    // A FILE of "-": standard input.
    bool ReadsStandardInput() const {
        return std::find(files.begin(), files.end(), kStandardStream) != files.end();
    }
    // Whether the run may write a file's bytes to standard output (test writes only its lines).
    bool WritesBytesToStandardOutput() const {
        return command != Command::Test && (ToStandardOutput() || (ReadsStandardInput() && !output));
    }
    bool NeedsPassword() const { return command != Command::Wrap && command != Command::Extract; }
};

// Either options to run, or a status to end with at once and what to show (help and
// version on standard output, a usage error on standard error).
struct CommandLine {
    std::optional<Options> options;
    int status = 0;
    std::string out;
    std::string err;
};

// `args` without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace angoka::cli
