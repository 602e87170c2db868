#pragma once
// The window's layout as plain data, for every front end that draws it: the Qt window builds its
// widgets from it and the browser page its elements. Each control has its designer name (the
// elements of the control arrays are "Text1_0" .. "Text1_2" and "Command1_0" .. "Command1_2"),
// its kind, its container, its caption, its place in twips (relative to the inside of its
// container, 15 twips to a pixel at 96 dpi), its place in the keyboard tab order and the name a
// screen reader reads.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace angoka {

enum class ControlKind { Frame, Label, TextBox, PasswordBox, Button, Option, UpDown, Progress };

struct LayoutControl {
    std::string_view name;
    ControlKind kind;
    std::string_view container;  // "Form1" for the window itself
    std::u16string_view caption;
    int left, top, width, height;  // twips
    int tab;                       // place in the tab order; -1: none
    std::u16string_view accessibleName;
};

inline constexpr int kTwipsPerPixel = 15;
// The window's client area, in twips.
inline constexpr int kFormWidth = 7500, kFormHeight = 4545;
// The window's font: a Japanese proportional gothic, 9 points: the one of Windows first, then
// the ones Linux desktops carry.
inline constexpr std::u16string_view kFormFontFamilies[] = {
    u"ＭＳ Ｐゴシック", u"MS PGothic", u"IPAPGothic", u"IPA Pゴシック", u"VL PGothic", u"Noto Sans CJK JP"};
inline constexpr int kFormFontPoints = 9;
// What Page Up and Page Down add to or take from an up-down control's value.
inline constexpr int kUpDownPageStep = 5;

// Every control, containers before what they hold. The run's progress bar and cancel button
// ("RunProgress", "RunCancel") sit in the free strip of the bottom row and show only while a
// run is under way.
std::span<const LayoutControl> LayoutControls();
// The control of that name, or nothing.
const LayoutControl* FindLayoutControl(std::string_view name);

}  // namespace angoka
