// The user's language: which catalog's language a header names, texts with
// names in them, and the about panel's version line, in German and where
// no catalog applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/AppBundle.h"
#include "core/Language.h"

namespace {

struct HeaderCase {
    const char* what;
    const char* header;
    const char* language;
};

class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, NamesTheLanguageOnlyWhenItCouldNameAFile)
{
    EXPECT_EQ(HeaderLanguage(GetParam().header), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Header,
    ::testing::Values(HeaderCase{"plain", "Project-Id-Version: x\nLanguage: de\nMIME-Version: 1.0\n", "de"},
                      HeaderCase{"with_region", "Language: pt_BR\n", "pt_BR"},
                      HeaderCase{"with_variant", "Language:  sr@latin \r\n", "sr@latin"},
                      HeaderCase{"a_path", "Language: ../../etc/passwd\n", ""},
                      HeaderCase{"none", "Project-Id-Version: x\n", ""},
                      HeaderCase{"no_catalog", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Sentence, PutsEachValueInPlaceOnceAndLeavesUnknownNames)
{
    EXPECT_EQ(Sentence("{name} comes back at {address}.", {{"name", "Door"}, {"address", "192.0.2.2"}}),
              "Door comes back at 192.0.2.2.");
    // A value is never read for names of its own.
    EXPECT_EQ(Sentence("{name} at {address}", {{"name", "{address}"}, {"address", "x"}}), "{address} at x");
    EXPECT_EQ(Sentence("{other} and {", {{"name", "Door"}}), "{other} and {");
}

#ifdef WIZARD_LOCALE_DIR
// Each language looked up afresh: gettext reads the environment again when
// the locale is set.
std::string VersionLineIn(const char* language)
{
    setenv("LANGUAGE", language, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    UseDesktopLanguage(WIZARD_LOCALE_DIR);
    return AboutVersionText("1.1.0");
}

TEST(AboutPanel, VersionLineInTheUsersLanguageAndItsOwnTextWhereNoCatalogApplies)
{
    EXPECT_EQ(VersionLineIn("de"), "Version 1.1.0");
    EXPECT_EQ(CatalogLanguage(), "de");
    EXPECT_EQ(VersionLineIn("fr"), "バージョン 1.1.0");
    EXPECT_EQ(CatalogLanguage(), "");
}
#endif

}  // namespace
