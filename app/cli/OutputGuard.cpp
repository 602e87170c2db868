/*
 * Remembers, for one run, the identity of every input and the path and identity of every output
 * written so far, and says whether a new output would overwrite one of them. The constructor
 * records all inputs first. The caller asks Refusal before each write and calls Written after it,
 * so later jobs see that output. Refusal checks in order: the job's own input, then an earlier
 * output, then any input of the run.
 */
#include "OutputGuard.h"

#include <sys/stat.h>

#include <algorithm>

#include "CliMessages.h"
#include "Console.h"

namespace angoka::cli {
namespace fs = std::filesystem;
namespace {

fs::path Normal(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // If absolute fails, the path is normalised as given, so a relative and an absolute spelling
    // may then fail to match.
    return (ec ? path : absolute).lexically_normal();
}

template <typename Range, typename Value>
bool Holds(const Range& range, const Value& value) {
    return std::find(range.begin(), range.end(), value) != range.end();
}

// The regular file open at `fd`; nothing for a pipe, a terminal or a device.
std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
    struct stat info {};
    // fstat looks at the open descriptor, not a name. A failed fstat counts as no file, so nothing
    // is refused because of it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

OutputGuard::OutputGuard(const std::vector<FileJob>& jobs, int standardInput)
    : standardInput_(IdentityOfDescriptor(standardInput)) {
    for (const FileJob& job : jobs) {
        // An input with no identity, such as a missing file, is left out, because there is nothing
        // to match it against.
        if (const auto identity = InputOf(job)) inputs_.push_back(*identity);
    }
}

std::optional<FileIdentity> OutputGuard::InputOf(const FileJob& job) const {
    return job.standardInput ? standardInput_ : IdentityOf(job.input);
}

std::string OutputGuard::Refusal(const FileJob& job, const fs::path& output) const {
    const std::optional<FileIdentity> identity = IdentityOf(output);
    // The identity must be present: two empty optionals compare equal, so without the first test
    // every output of a job whose input is unknown would be refused.
    if (identity && identity == InputOf(job)) return kOutputIsSource.str();
    if (IsWritten(output, identity)) return WrittenThisRunText(Printable(output.native()));
    if (IsInput(identity)) return InputOfThisRunText(Printable(output.native()));
    return {};
}

std::string OutputGuard::Refusal(const FileJob& job, int output) const {
    const std::optional<FileIdentity> identity = IdentityOfDescriptor(output);
    return identity && identity == InputOf(job) ? kOutputIsSource.str() : std::string();
}

void OutputGuard::Written(const fs::path& output) {
    // The path is kept even when its identity cannot be read, so a second spelling of it is still
    // caught.
    writtenPaths_.push_back(Normal(output));
    if (const auto identity = IdentityOf(output)) written_.push_back(*identity);
}

bool OutputGuard::IsWritten(const fs::path& output, const std::optional<FileIdentity>& identity) const {
    return Holds(writtenPaths_, Normal(output)) || (identity && Holds(written_, *identity));
}

bool OutputGuard::IsInput(const std::optional<FileIdentity>& identity) const {
    return identity && Holds(inputs_, *identity);
}

}  // namespace angoka::cli
