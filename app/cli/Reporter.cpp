/*
 * Counts the files handled and keeps the run's exit status. Every message it writes goes to
 * standard error with the program name in front.
 */
#include "Reporter.h"

#include "CliMessages.h"
#include "ExitStatus.h"

namespace angoka::cli {

std::string MessageFor(const Result& result) {
    std::string message = OutcomeMessage(result.outcome).str();
    // The system reason is appended only to an I/O failure that carries an error code.
    if (result.outcome == Outcome::IoError && result.error) message = WithReason(message, result.error);
    if (result.outcome == Outcome::DestinationExists) message += " " + kForceHint.str();
    return message;
}

void Reporter::Failure(const std::filesystem::path& file, int status, std::string_view message) {
    ++handled_;
    // The first failure's status is kept, and only an interruption overrides it. Example: failures
    // with 1 and then 2 leave 1, and a later interrupt makes it kExitInterrupted.
    if (status_ == kExitOk || status == kExitInterrupted) status_ = status;
    Line(Printable(file.native()) + ": " + std::string(message));
}

void Reporter::Note(const std::filesystem::path& file, std::string_view message) {
    if (!quiet_) Line(Printable(file.native()) + ": " + std::string(message));
}

void Reporter::RunMessage(std::string_view message) {
    Line(message);
}

void Reporter::Summary() {
    // A single file gets no summary line: its own message already says how it went.
    if (!quiet_ && handled_ > 1) Line(SummaryText(handled_, succeeded_));
}

bool Reporter::Interrupted() const {
    return status_ == kExitInterrupted;
}

void Reporter::Line(std::string_view text) {
    WriteText(console_.err, std::string(kProgramName) + ": " + std::string(text) + "\n");
}

}  // namespace angoka::cli
