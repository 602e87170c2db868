#pragma once
// What a browse button (an element of Command1) opens: the source boxes an open dialog, the
// destination box a save dialog, each offering the files that go with the box and the selected
// mode. The window shows it as its file dialog, the browser page as its file choosers.
#include <string>

#include "RunTime.h"

namespace angoka {

// The dialog's kind, filter ("description|pattern") and default suffix for the button of
// `index` (0 source, 1 destination, 2 the BMP pane's file), with 暗号化 (`encrypting`) or 復号化
// selected and BMP化 (`wrapping`) or データ取り出し.
FileDialogRequest BrowseFor(int index, bool encrypting, bool wrapping);

}  // namespace angoka
