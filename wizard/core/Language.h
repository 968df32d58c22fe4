// The user's language. The wizard's texts come from its message catalogs
// (gettext, domain orvane-wizard), chosen from the desktop's locale at
// start, with English, the texts as written, where no catalog applies. The
// pages take theirs from the same catalogs: locale/LANGUAGE.js, written from
// each catalog when the wizard is built.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#define ORVANE_TEXT_DOMAIN "orvane-wizard"

// At start, before any text is looked up: the desktop's locale, and the
// wizard's catalogs in `localeFolder`.
void UseDesktopLanguage(const std::string& localeFolder);

// The language of the catalog in use (such as "de"); empty when none
// applies.
std::string CatalogLanguage();

// The Language field of a catalog's header; empty when it has none, or one
// that could not name a file.
std::string HeaderLanguage(std::string_view header);

// The pages' texts in `language` in the resources folder, when it has them.
std::optional<std::string> PageTextsFile(const std::string& resourcesFolder, const std::string& language);

// `text` with each {name} in it replaced by the value of that name, as the
// pages do with theirs: translators move the names, never their values.
std::string Sentence(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values);

// What the pages load when no catalog applies: no texts, English plurals.
extern const char* const kNoPageTexts;
