#pragma once
// The language qivg speaks: its texts are written in English in the code and looked up in the
// user's language with gettext, in the catalogues made from po/ (Japanese under a ja_* locale;
// the English original under every other, or when a text has no translation).
//
// A text is marked for xgettext by the constructor that holds it: Message("...") and
// PluralMessage("...", "...") (scripts/update-po gathers them into po/qivg.pot). A text that
// takes values names them {1}, {2} ... so that a translation may put them in another order.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace angoka::cli {

// The catalogues' name: <folder>/<language>/LC_MESSAGES/qivg.mo.
inline constexpr char kTextDomain[] = "qivg";

// One of qivg's texts. It converts to its translation wherever text is expected, at the time
// it is shown, so a constant of this type follows the language chosen at run time.
class Message {
public:
    constexpr Message() = default;  // no text at all
    explicit constexpr Message(const char* english) : english_(english) {}
    constexpr const char* english() const { return english_; }
    operator std::string_view() const;  // the translation, or the English
    std::string str() const { return std::string(std::string_view(*this)); }

private:
    const char* english_ = "";
};

// A text with a number in it, whose form the language chooses by the number ("1 byte",
// "2 bytes"; one form for every number in Japanese).
class PluralMessage {
public:
    constexpr PluralMessage(const char* one, const char* other) : one_(one), other_(other) {}
    std::string_view For(unsigned long number) const;

private:
    const char* one_;
    const char* other_;
};

// `pattern` with {1} ... {9} replaced by `values`, in their order; other text stays as it is.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values);

// Where qivg's catalogues are: <bin>/../share/locale beside the running program (the build
// tree's, or the installed one's), else the install prefix's locale folder.
std::filesystem::path CatalogueFolder();

// qivg's texts from the catalogues in `folder`, in the language of the process's locale (and
// LANGUAGE), converted to the locale's character set. The program calls it after setlocale.
void UseCatalogues(const std::filesystem::path& folder);

// qivg's texts from the catalogues in `folder`, in `language` ("ja", or "en" for the English
// originals) and in UTF-8, whatever the locale the process runs under: for tests that run qivg
// in-process. It sets this thread's locale to C.UTF-8 and LANGUAGE to `language`.
void UseLanguage(const std::filesystem::path& folder, const std::string& language);

}  // namespace angoka::cli
