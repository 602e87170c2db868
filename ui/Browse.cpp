/*
 * Maps a browse button and the two selected modes to a file dialog request, without any state.
 */
#include "Browse.h"

#include "FormatRules.h"
#include "WindowMessages.h"

namespace angoka {

FileDialogRequest BrowseFor(int index, bool encrypting, bool wrapping) {
    FileDialogRequest request;
    request.title = kBrowseTitle;
    request.kind = index == 1 ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    // Plain files: the source when encrypting, the destination when decrypting, the BMP pane's
    // file when wrapping. Otherwise the filter offers bitmaps or encrypted files.
    if ((index == 0 && encrypting) || (index == 1 && !encrypting) || (index == 2 && wrapping)) {
        request.filter = kAllFilesFilter;
    } else if (index == 2) {
        request.filter = kBitmapFilter;
    } else {
        request.filter = kEncryptedFilter;
        if (request.kind == FileDialogRequest::Kind::Save) request.defaultSuffix = kQivgExtension;
    }
    return request;
}

}  // namespace angoka
