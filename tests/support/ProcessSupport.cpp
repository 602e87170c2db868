/*
 * Starts qivg, or a bash script, as a child process and collects what it writes: either on three
 * pipes in a new session, or on a pseudo-terminal. Exec prepares argv and the environment in the
 * parent, so the forked child does no allocation before execve. RunChild writes the input and
 * closes standard input, then reads standard output and standard error together until both close,
 * and only then reaps the child. PtyProcess keeps the master end and the child's pid; Wait clears
 * the pid once the child is reaped, so the destructor kills only a child still running.
 */
#include "ProcessSupport.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace angoka::testing {
namespace {

// The environment of this process with the locale's variables as `locale` says.
std::vector<std::string> EnvironmentFor(const ChildLocale& locale) {
    // An entry with no '=' gives npos to find, so its whole text is taken as its name.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        const std::string_view name = entry.substr(0, entry.find('='));
        if (name != "LANG" && name != "LANGUAGE" && !name.starts_with("LC_")) environment.emplace_back(entry);
    }
    // LC_ALL is set as well as LANG because LC_ALL overrides every category, whatever the rest of
    // the environment holds.
    if (!locale.locale.empty()) {
        environment.push_back("LANG=" + locale.locale);
        environment.push_back("LC_ALL=" + locale.locale);
    }
    if (!locale.language.empty()) environment.push_back("LANGUAGE=" + locale.language);
    return environment;
}

// The pointers point into the strings' own buffers and end with the null that execve needs, so
// `strings` must outlive them and must not grow afterwards.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// `program` with `args`, under `locale`, with `variables` added to the environment. Made before
// fork, so that the child only calls execve.
class Exec {
public:
    Exec(std::string program, const std::vector<std::string>& args, const ChildLocale& locale,
         const std::vector<std::string>& variables = {})
        : program_(std::move(program)), args_(args), environment_(EnvironmentFor(locale)) {
        // The program becomes argv[0].
        args_.insert(args_.begin(), program_);
        environment_.insert(environment_.end(), variables.begin(), variables.end());
        // This must come after the inserts: inserting can move the strings and leave earlier
        // pointers dangling.
        argv_ = Pointers(args_);
        envp_ = Pointers(environment_);
    }
    [[noreturn]] void Run() const {
        ::execve(program_.c_str(), argv_.data(), envp_.data());
        ::_exit(127);
    }

private:
    std::string program_;
    std::vector<std::string> args_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// A child killed by SIGKILL (9) gives 128 + 9 = 137. Any other wait status gives -1.
int StatusOf(int waited) {
    if (WIFEXITED(waited)) return WEXITSTATUS(waited);
    if (WIFSIGNALED(waited)) return 128 + WTERMSIG(waited);
    return -1;
}

int Reap(pid_t pid) {
    int waited = 0;
    while (::waitpid(pid, &waited, 0) < 0 && errno == EINTR) {
    }
    return StatusOf(waited);
}

// Reads both pipes until both are closed.
void Drain(int out, int err, ProcessRun& run) {
    // Each round reads once from every descriptor with an event, hang-ups included. A descriptor
    // at end of file, or with an error other than EINTR, is closed and set to -1, which poll then
    // ignores.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        // Any poll error other than EINTR stops the reading and keeps what was read so far.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Runs `exec` in a child in a session of its own (no controlling terminal: /dev/tty cannot be
// opened), with `input` on its standard input.
ProcessRun RunChild(const std::function<void()>& exec, const std::string& input) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    // setsid leaves the child with no controlling terminal.
    if (pid == 0) {
        ::setsid();
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The child must close its copy of in[1] as well, or its standard input would never reach
        // end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        exec();
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);
    (void)!::write(in[1], input.data(), input.size());  // small: fits in the pipe
    ::close(in[1]);
    ProcessRun run;
    // Draining comes before reaping, so a child that fills an output pipe can go on writing and
    // finish.
    Drain(out[0], err[0], run);
    run.status = Reap(pid);
    return run;
}

}  // namespace

bool HasLocale(const std::string& locale) {
    // newlocale returns null when the locale is not installed.
    const locale_t found = ::newlocale(LC_ALL_MASK, locale.c_str(), nullptr);
    if (found) ::freelocale(found);
    return found != nullptr;
}

ProcessRun RunProcess(const std::vector<std::string>& args, const std::string& input,
                      const ChildLocale& locale) {
    const Exec exec(QIVG_PROGRAM, args, locale);
    return RunChild([&exec] { exec.Run(); }, input);
}

ProcessRun RunShell(const std::string& script, const std::string& folder, const ChildLocale& locale) {
    // $QIVG lets the script call qivg by its path.
    const Exec exec("/bin/bash", {"-c", script}, locale, {std::string("QIVG=") + QIVG_PROGRAM});
    return RunChild(
        [&] {
            // 126 tells a folder that could not be entered apart from a failed exec, which gives
            // 127.
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            exec.Run();
        },
        "");
}

PtyProcess::PtyProcess(const std::vector<std::string>& args, const ChildLocale& locale) {
    const Exec exec(QIVG_PROGRAM, args, locale);
    // forkpty makes the terminal's other side the child's standard streams and its controlling
    // terminal.
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) exec.Run();
}

PtyProcess::~PtyProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Reap(pid_);
    }
    if (master_ >= 0) ::close(master_);
}

// Takes at most one read of up to 4096 bytes per call.
bool PtyProcess::ReadSome(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;  // EIO: the child's side is closed
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool PtyProcess::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The whole screen is searched each time, so text split across two reads is still found.
    while (screen_.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Nothing more within the time left, or the child's side closed.
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
}

void PtyProcess::Type(const std::string& keys) {
    (void)!::write(master_, keys.data(), keys.size());
}

void PtyProcess::Signal(int signal) {
    ::kill(pid_, signal);
}

int PtyProcess::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int waited = 0;
    pid_t done = 0;
    for (;;) {
        // WNOHANG with reads in between lets a child that is blocked writing to the terminal go on
        // and exit.
        done = ::waitpid(pid_, &waited, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done != 0 || std::chrono::steady_clock::now() >= end) break;
        if (!ReadSome(100)) ::usleep(10000);  // nothing to read, or the child's side is closed
    }
    if (done != pid_) return -1;  // the destructor kills it
    // The child has been reaped, so the destructor must not kill or reap it again.
    pid_ = -1;
    // A zero timeout collects only what is already waiting.
    while (ReadSome(0)) {
    }
    return StatusOf(waited);
}

termios PtyProcess::Settings() const {
    // If tcgetattr fails, the settings stay all zero.
    termios settings{};
    ::tcgetattr(master_, &settings);
    return settings;
}

}  // namespace angoka::testing
