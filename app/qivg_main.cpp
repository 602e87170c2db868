// qivg: the command-line tool. Signals only set the stop request; the run ends itself, with
// nothing half-written left, and its status says which signal stopped it (128 + its number, as
// a shell shows a program that a signal ended).
#include <clocale>
#include <csignal>

#include "ExitStatus.h"
#include "Language.h"
#include "Qivg.h"
#include "TtyTerminal.h"

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{SIGINT};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

void RequestStop(int signal) {
    stopSignal.store(signal);
    stopRequested.store(true);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Messages and help in the user's language.
    std::setlocale(LC_ALL, "");
    angoka::cli::UseCatalogues(angoka::cli::CatalogueFolder());
    // A file-size limit ends a write with EFBIG and a message, not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of standard output that went away ends the run at once and quietly, as it ends
    // cat or gzip (status 141 in a shell), even when the parent ignored the signal.
    std::signal(SIGPIPE, SIG_DFL);
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    angoka::cli::TtyTerminal terminal(stopRequested);
    const angoka::cli::Console console = angoka::cli::ProcessConsole(&terminal);
    const int status = angoka::cli::RunQivg({argv + 1, argv + argc}, console, stopRequested);
    return status == angoka::cli::kExitInterrupted ? 128 + stopSignal.load() : status;
}
