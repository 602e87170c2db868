#pragma once
// qivg's exit statuses, and which one each outcome of a file operation gives.
#include "CodecTypes.h"
#include "Language.h"

namespace angoka::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;        // I/O, an output that exists, a missing input
inline constexpr int kExitUsage = 2;          // options, password input
inline constexpr int kExitWrongPassword = 3;  // or wrong settings
inline constexpr int kExitDamaged = 4;        // not a .qivg file, or a damaged one
inline constexpr int kExitInterrupted = 130;  // Ctrl-C (SIGINT)
inline constexpr int kExitBrokenPipe = 141;   // standard output's reader went away (SIGPIPE)
inline constexpr int kExitTerminated = 143;   // SIGTERM

// Every status with what --help says of it, in one table: the help's list is made from it, and
// the package's check holds the manual pages and the README to the same statuses.
struct ExitStatusMeaning {
    int status;
    Message meaning;  // lines after the first are indented by the help
};
inline constexpr ExitStatusMeaning kExitStatuses[] = {
    {kExitOk, Message("all went well")},
    {kExitFailure,
     Message("a failure (reading or writing, an output that exists without -f, an output that is\n"
             "an input or was just written, a missing input, a folder, standard output ...)")},
    {kExitUsage, Message("a usage error (options, password input or confirmation, a password or name that\n"
                         "cannot be used)")},
    {kExitWrongPassword, Message("a wrong password (or a wrong -k or -n)")},
    {kExitDamaged,
     Message("not a .qivg file (no -k and -n give it the shape of one; take a wrapped bitmap\n"
             "out with qivg extract) or a damaged one (too short, no format marker, cut short,\n"
             "an odd number of digits, not hex), or a BMP shorter than 118 bytes")},
    {kExitInterrupted, Message("interrupted by Ctrl-C (SIGINT); nothing half-written remains")},
    {kExitBrokenPipe, Message("standard output's reader went away (a broken pipe)")},
    {kExitTerminated, Message("ended by SIGTERM; nothing half-written remains")},
};

int ExitStatusFor(Outcome outcome);

}  // namespace angoka::cli
