/*
 * Holds the window's layout as one constant table, and either hands it out whole or looks up one
 * control by name. The table lists containers before the controls they hold: Form1's frames come
 * first, and Frame1 and Frame4 each come before their own children. Each control's place is in
 * twips, measured from the inside of its container. A tab of -1 keeps the progress bar out of the
 * tab order. Nothing is built at run time, so both functions return views into static storage that
 * stay valid for the whole program.
 */
#include "LayoutTable.h"

#include <algorithm>
#include <iterator>

namespace angoka {
namespace {

using enum ControlKind;

// clang-format off
constexpr LayoutControl kControls[] = {
    // name          kind         container caption                    left  top   width height tab accessible name
    {"Frame2",     Frame,       "Form1",  u"暗号化・復号",             30,   30,   7425, 2415, 0,  u""},
    {"Frame3",     Frame,       "Form1",  u"BMP化・BMPデータ取り出し", 30,   2490, 7425, 1665, 19, u""},
    {"Command4",   Button,      "Form1",  u"閉じる",                   5940, 4200, 1485, 315,  28, u"閉じる"},
    {"Label9",     Label,       "Form1",  u"QuorvaneHP",               60,   4230, 2025, 180,  29, u"QuorvaneHP (ホームページを開く)"},
    {"RunProgress", Progress,   "Form1",  u"",                         2190, 4230, 2580, 255,  -1, u"進行状況"},
    {"RunCancel",  Button,      "Form1",  u"中止",                     4860, 4200, 990,  315,  27, u"処理を中止"},
    {"Label1",     Label,       "Frame2", u"元ファイル",               120,  360,  1785, 195,  18, u""},
    {"Text1_0",    TextBox,     "Frame2", u"",                         1920, 330,  4395, 270,  16, u"元ファイルのパス"},
    {"Command1_0", Button,      "Frame2", u"参照",                     6330, 330,  645,  285,  15, u"元ファイルを参照"},
    {"Label2",     Label,       "Frame2", u"後のファイル名",           210,  690,  1695, 180,  17, u""},
    {"Text1_1",    TextBox,     "Frame2", u"",                         1920, 660,  4395, 270,  14, u"後のファイル名のパス"},
    {"Command1_1", Button,      "Frame2", u"参照",                     6330, 660,  645,  285,  13, u"後のファイル名を参照"},
    {"Frame1",     Frame,       "Frame2", u"設定",                     180,  1020, 5775, 1245, 2,  u""},
    {"Command2",   Button,      "Frame2", u"開始",                     6060, 1020, 1185, 315,  1,  u"暗号化・復号を開始"},
    {"Label3",     Label,       "Frame1", u"PassWord：",               150,  270,  840,  180,  12, u""},
    {"Text2",      PasswordBox, "Frame1", u"",                         990,  240,  4725, 270,  7,  u"パスワード"},
    {"Label4",     Label,       "Frame1", u"内部変化数",               150,  630,  900,  180,  11, u""},
    {"Label5",     Label,       "Frame1", u"0",                        1110, 600,  360,  240,  10, u""},
    {"UD",         UpDown,      "Frame1", u"",                         1500, 600,  240,  255,  6,  u"内部変化数"},
    {"Option1",    Option,      "Frame1", u"暗号化",                   1890, 600,  915,  255,  4,  u"暗号化"},
    {"Label6",     Label,       "Frame1", u"暗号化回数",               150,  930,  915,  195,  9,  u""},
    {"Label7",     Label,       "Frame1", u"1",                        1110, 900,  375,  225,  8,  u""},
    {"UD2",        UpDown,      "Frame1", u"",                         1500, 900,  240,  255,  5,  u"暗号化回数"},
    {"Option2",    Option,      "Frame1", u"復号化",                   1890, 870,  1065, 285,  3,  u"復号化"},
    {"Label8",     Label,       "Frame3", u"ファイル名",               180,  270,  825,  195,  21, u""},
    {"Text1_2",    TextBox,     "Frame3", u"",                         1080, 240,  5235, 270,  26, u"BMP化・データ取り出しをするファイルのパス"},
    {"Command1_2", Button,      "Frame3", u"参照",                     6330, 240,  645,  285,  20, u"BMP化・データ取り出しをするファイルを参照"},
    {"Frame4",     Frame,       "Frame3", u"データ設定",               180,  600,  1755, 915,  22, u""},
    {"Command3",   Button,      "Frame3", u"開始",                     6030, 690,  1185, 285,  25, u"BMP化・データ取り出しを開始"},
    {"Option3",    Option,      "Frame4", u"BMP化",                    90,   240,  1305, 225,  23, u"BMP化"},
    {"Option4",    Option,      "Frame4", u"データ取り出し",           90,   480,  1515, 315,  24, u"データ取り出し"},
};
// clang-format on

}  // namespace

// Every entry, in table order, which is also the order a front end can create them in, since a
// control's container always precedes it.
std::span<const LayoutControl> LayoutControls() {
    // The array converts to a span over all its entries; the span points at static data, so
    // callers may keep it as long as they like.
    return kControls;
}

const LayoutControl* FindLayoutControl(std::string_view name) {
    // A linear search with exact, case-sensitive comparison: "Text1_1" finds the second path box,
    // while "text1_1" finds nothing; the names are unique, so at most one entry matches.
    const auto found = std::find_if(std::begin(kControls), std::end(kControls),
                                    [name](const auto& c) { return c.name == name; });
    // An unknown name, an empty one included, gives nullptr, which callers must test; otherwise
    // this returns the address of the table entry itself.
    return found == std::end(kControls) ? nullptr : &*found;
}

}  // namespace angoka
