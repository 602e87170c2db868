/*
 * Context's methods carry one file from its job to the codec and back to the Reporter:
 * ProgressFor, SourceOf, DestinationOf and Writing build what the codec call takes, PrepareOutput
 * vets the output first, and Finish, FinishWrite or Fail close the file. For standard input,
 * OpenStandardInput must run before SourceOf, which hands out the stream it stored. madeFolders_
 * is shared: PrepareOutput fills it, a success forgets it, and a failure removes its folders
 * again.
 */
#include <unistd.h>

#include <cerrno>

#include "CliMessages.h"
#include "Commands.h"
#include "ExitStatus.h"

namespace angoka::cli {
namespace fs = std::filesystem;
namespace {

// What an output that exists is refused as without -f. Only a file, or a link that a write
// may follow, is what -f would replace; a folder, a device or a link at a stored name stays
// refused with it too, so their messages do not suggest it.
Outcome ExistingOutput(const Output& output) {
    // symlink_status looks at the path itself, so a link is seen as a link; a status that cannot
    // be read counts as no output.
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(output.path, ec);
    if (!fs::exists(own)) return Outcome::Ok;
    if (fs::is_symlink(own) && output.fromStoredName) return Outcome::DestinationNotFile;
    // fs::status follows a link; a dangling one is not found and falls through to
    // DestinationExists.
    const fs::file_status target = fs::status(output.path, ec);
    if (fs::is_directory(target)) return Outcome::DestinationIsFolder;
    if (fs::exists(target) && !fs::is_regular_file(target)) return Outcome::DestinationNotFile;
    return Outcome::DestinationExists;
}

}  // namespace

Progress Context::ProgressFor(const FileJob& job) {
    progressLine.Start(Printable(job.input.filename().native()));
    Progress progress;
    // The lambda holds `this`, so the Progress must not outlive the Context.
    progress.report = [this](std::uint64_t done, std::uint64_t total) { progressLine.Report(done, total); };
    progress.cancel = &cancel;
    return progress;
}

Source Context::SourceOf(const FileJob& job) const {
    return job.standardInput ? Source(standardInput_) : Source(job.input);
}

bool Context::OpenStandardInput(const FileJob& job) {
    // Each call replaces the stream an earlier standard input job left.
    standardInput_ = std::make_shared<SourceFile>();
    const Result opened = standardInput_->OpenStream(console.in, job.input, &cancel);
    if (!opened.ok()) Finish(job, opened);
    return opened.ok();
}

std::optional<Output> Context::FixedOutput(const FileJob& job) const {
    const Output standardOutput{std::string(kStandardOutput), false, true};
    if (options.ToStandardOutput()) return standardOutput;
    // A path given with -o is neither a stored name nor standard output.
    if (options.output) return Output{*options.output};
    if (job.standardInput) return standardOutput;
    return std::nullopt;
}

Destination Context::DestinationOf(const Output& output) const {
    return output.standardOutput ? Destination::Descriptor(console.out, output.path)
                                 : Destination(output.path);
}

WriteOptions Context::Writing(const Output& output) const {
    WriteOptions writing = writeHooks_;
    writing.replace = options.force;
    // Links are followed only on a path the user gave, never on one ending in a stored name.
    writing.followLinks = !output.fromStoredName;
    if (output.standardOutput && !writing.writer) {
        // A reader that takes nothing must not hold the run past Ctrl-C: the signal interrupts the
        // write, and the run ends.
        writing.writer = [&stop = cancel](int fd, const void* data, std::size_t size) {
            const ssize_t written = ::write(fd, data, size);
            // An EINTR once the cancel flag is set comes back as ECANCELED; one without it stays
            // EINTR.
            if (written < 0 && errno == EINTR && stop.load()) errno = ECANCELED;
            return written;
        };
    }
    return writing;
}

bool Context::PrepareOutput(const FileJob& job, const Output& output) {
    if (output.standardOutput) {
        // Standard output is checked against the run's inputs by its descriptor, as it has no path
        // here.
        const std::string refusal = guard_.Refusal(job, console.out);
        if (!refusal.empty()) Fail(job.input, kExitFailure, refusal);
        return refusal.empty();
    }
    if (const std::string refusal = guard_.Refusal(job, output.path); !refusal.empty()) {
        Fail(job.input, kExitFailure, refusal);
        return false;
    }
    // With -f the early check is skipped; the codec decides at write time.
    if (const Outcome existing = options.force ? Outcome::Ok : ExistingOutput(output);
        existing != Outcome::Ok) {
        FinishWrite(job, output, {existing, output.path, {}});
        return false;
    }
    std::error_code ec;
    // Only -d makes folders, as its help says; a missing folder in -o is more likely a typo.
    const fs::path parent = output.path.parent_path();
    if (!options.outputDir && !parent.empty() && !fs::exists(parent, ec)) {
        Fail(output.path, kExitFailure, kOutputFolderMissing);
        return false;
    }
    // Climbs from the parent to the outermost missing folder, inserting each at the front: for
    // "a/b/c" with only "a" existing, madeFolders_ becomes {a/b, a/b/c}. The break stops at a
    // root, whose parent is itself.
    for (fs::path folder = parent; !folder.empty() && !fs::exists(folder, ec);
         folder = folder.parent_path()) {
        madeFolders_.insert(madeFolders_.begin(), folder);
        if (folder == folder.parent_path()) break;
    }
    for (const fs::path& folder : madeFolders_) {
        // create_directory returns false with no error when the folder has appeared meanwhile,
        // which is accepted.
        if (!fs::create_directory(folder, ec) && ec) {
            Finish(job, {Outcome::IoError, folder, ec});
            return false;
        }
    }
    return true;
}

void Context::Finish(const FileJob& job, const Result& result, const std::string& addition) {
    if (!result.ok()) {
        // A path from the result, such as a folder that could not be made, is named before the
        // input.
        const fs::path& named = result.path.empty() ? job.input : result.path;
        return Fail(named, ExitStatusFor(result.outcome), MessageFor(result) + addition);
    }
    progressLine.Clear();
    reporter.Success();
    madeFolders_.clear();
}

void Context::FinishWrite(const FileJob& job, const Output& output, const Result& result) {
    // Only an output that was written is recorded, so no later file of the run overwrites it.
    if (result.ok() && !output.standardOutput) guard_.Written(output.path);
    std::error_code ec;
    // The note is added only when the refusal came from a link standing at a stored name.
    const bool refusedLink = result.outcome == Outcome::DestinationNotFile && output.fromStoredName &&
                             fs::is_symlink(fs::symlink_status(output.path, ec));
    Finish(job, result, refusedLink ? std::string(kStoredNameLinkNote) : std::string());
}

void Context::Fail(const fs::path& named, int status, std::string_view message) {
    progressLine.Clear();
    reporter.Failure(named, status, message);
    std::error_code ec;
    // Innermost first, so each folder is empty by the time its parent is removed; a non-empty
    // folder is left and the error ignored.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
        fs::remove(*folder, ec);  // only while empty
    }
    madeFolders_.clear();
}

}  // namespace angoka::cli
