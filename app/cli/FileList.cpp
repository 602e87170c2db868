/*
 * ListFiles turns the FILE arguments into jobs in argument order: "-" becomes a standard input
 * job, a folder with -r is walked, and anything else is taken as it stands. Walker goes depth
 * first, with a path relative to the walked top that rebuilds the tree under -d. A folder that
 * cannot be listed becomes a job of its own carrying the error.
 */
#include "FileList.h"

#include <algorithm>

#include "CommandLine.h"

namespace angoka::cli {
namespace fs = std::filesystem;
namespace {

class Walker {
public:
    Walker(const FileListRequest& request, std::vector<FileJob>& jobs) : request_(request), jobs_(jobs) {}

    void Walk(const fs::path& folder, const fs::path& relative) {
        std::vector<fs::path> files, folders;
        std::error_code ec;
        // Listing stops at the first error from the iterator.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            // Links are skipped before is_directory, which would follow them.
            if (it->is_symlink(typeError)) continue;
            if (it->is_directory(typeError)) {
                folders.push_back(it->path());
            } else if (it->is_regular_file(typeError) && request_.takes(it->path())) {
                files.push_back(it->path());
            }
        }
        if (ec) {
            // The files gathered before the error are dropped; only the folder is reported.
            jobs_.push_back({folder, {}, ec});
            return;
        }
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        for (const fs::path& file : files) jobs_.push_back({file, OutputFolder(folder, relative), {}});
        for (const fs::path& sub : folders) Walk(sub, relative / sub.filename());
    }

    fs::path OutputFolder(const fs::path& folder, const fs::path& relative) const {
        if (!request_.outputDir) return folder;
        return relative.empty() ? fs::path(*request_.outputDir) : fs::path(*request_.outputDir) / relative;
    }

private:
    const FileListRequest& request_;
    std::vector<FileJob>& jobs_;
};

}  // namespace

std::vector<FileJob> ListFiles(const FileListRequest& request) {
    std::vector<FileJob> jobs;
    Walker walker(request, jobs);
    for (const std::string& file : request.files) {
        if (file == kStandardStream) {
            jobs.push_back({request.standardInputName, {}, {}, true});
            continue;
        }
        const fs::path path(file);
        std::error_code ec;
        // An error testing the path counts as no folder, so it is passed on as a file.
        if (request.recursive && fs::is_directory(path, ec)) {
            walker.Walk(path, {});
        } else {
            // For "x/y.txt" the output goes to "x", or straight into -d with no subfolder; a bare
            // name has an empty parent, the current folder.
            jobs.push_back({path, walker.OutputFolder(path.parent_path(), {}), {}});
        }
    }
    return jobs;
}

}  // namespace angoka::cli
