#pragma once
// The texts that only the browser page shows: the captions of its dialogs' buttons, and what it
// says about the browser it runs in. The rest are the window's own (WindowMessages.h, Messages.h).
namespace angoka {

inline constexpr char16_t kYesButton[] = u"はい";
inline constexpr char16_t kNoButton[] = u"いいえ";
inline constexpr char16_t kOkButton[] = u"OK";
inline constexpr char16_t kCancelButton[] = u"キャンセル";

// Shown under the window where the browser cannot write into a file the user picks.
inline constexpr char16_t kDownloadNotice[] =
    u"このブラウザーでは保存先を選べないため、出力はダウンロードとして保存されます。"
    u"とても大きなファイルはブラウザーのメモリーに収まらないことがあります。";
// Asked when the save dialog may only open on a click of the user's own: the name follows.
inline constexpr char16_t kChooseOutput[] = u"保存先を選んでください\r\n";
// 閉じる in a tab that only the user may close.
inline constexpr char16_t kCloseTab[] = u"このページを閉じるには、ブラウザーのタブを閉じてください";

}  // namespace angoka
