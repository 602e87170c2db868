/*
 * Wraps gettext for qivg's texts. Message and PluralMessage look up their English in the
 * kTextDomain catalogues each time they are converted, and Format then fills in numbered
 * placeholders, so a translation may reorder them. CatalogueFolder finds the catalogues, and
 * UseCatalogues or UseLanguage binds them to the domain.
 */
#include "Language.h"

#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <system_error>

namespace angoka::cli {
namespace fs = std::filesystem;

Message::operator std::string_view() const {
    // An empty text is no text, not the catalogue's header.
    return *english_ == '\0' ? std::string_view() : dgettext(kTextDomain, english_);
}

std::string_view PluralMessage::For(unsigned long number) const {
    return dngettext(kTextDomain, one_, other_, number);
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is exactly three characters: "{", one digit from 1 to 9, then "}", so
        // "{10}" is not one. Checking i + 2 first keeps the closing-brace test inside the pattern.
        const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' &&
                                 pattern[i + 1] <= '9' && pattern[i + 2] == '}';
        // A non-placeholder gets index values.size() so that the test below fails. So does a digit
        // past the values given: "{3}" with two values is copied as written. Example: "{2} of {1}"
        // with {"a", "b"} gives "b of a".
        const auto index = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '1') : values.size();
        if (index < values.size()) {
            text += values.begin()[index];
            // This skips the digit and the brace, and the loop's ++i then moves past the
            // placeholder.
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

fs::path CatalogueFolder() {
    std::error_code ec;
    // On Linux the link names the running program. Any error drops through to the built-in
    // ANGOKA_LOCALE_DIR.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Example: /opt/q/bin/qivg gives /opt/q/share/locale.
        const fs::path beside = (program.parent_path() / ".." / "share" / "locale").lexically_normal();
        if (fs::is_directory(beside, ec)) return beside;
    }
    return ANGOKA_LOCALE_DIR;
}

void UseCatalogues(const fs::path& folder) {
    bindtextdomain(kTextDomain, folder.c_str());
}

void UseLanguage(const fs::path& folder, const std::string& language) {
    bindtextdomain(kTextDomain, folder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    // gettext reads LANGUAGE under any locale but C; C.UTF-8 is always there.
    static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (utf8) uselocale(utf8);
    setenv("LANGUAGE", language.c_str(), 1);
    // Setting the domain again makes gettext forget the translations it looked up before.
    textdomain(textdomain(nullptr));
}

}  // namespace angoka::cli
