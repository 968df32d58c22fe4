// Which files the wizard's URI scheme serves, from a resources folder whose
// path has blanks in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "ScratchFolder.h"
#include "core/PageLocation.h"

namespace fs = std::filesystem;

namespace {

struct OwnCase {
    const char* uri;
    bool own;
};

class Own : public ::testing::TestWithParam<OwnCase> {};

// IsOwnPage gets the URI alone, without a folder, so a case can be own whether or not a file of
// that name exists.
TEST_P(Own, OnlyTheWizardsOriginIsOwn)
{
    EXPECT_EQ(IsOwnPage(GetParam().uri), GetParam().own);
}

INSTANTIATE_TEST_SUITE_P(Cases, Own,
                         ::testing::Values(OwnCase{"orvane://wizard/1_Install.html", true},
                                           OwnCase{"orvane://wizard/sub/frame.html?x#y", true},
                                           OwnCase{"orvane://wizard.example/1_Install.html", false},
                                           OwnCase{"orvane://wizard@192.0.2.11/", false},
                                           OwnCase{"orvane://wizard", false},
                                           OwnCase{"orvane://other/1_Install.html", false},
                                           OwnCase{"http://wizard/1_Install.html", false},
                                           OwnCase{"file:///usr/share/orvane-wizard/1_Install.html", false},
                                           OwnCase{"about:blank", false}, OwnCase{"", false}));

// The files are made once for the whole suite and only read afterwards, so the members are static.
// A test that changed the folder would change it for those that follow.
class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        made = std::make_unique<ScratchFolder>("wizard-pages");
        scratch = made->Path();
        folder = scratch / "My Apps" / "resources";
        // An ofstream makes no folders, so css and its parents must be there before the files are
        // written.
        fs::create_directories(folder / "css");
        for (const char* file : {"1_Install.html", "css/wizard.css", "two words.html"})
            std::ofstream(folder / file) << "x";
        std::ofstream(scratch / "secret.txt") << "not a page";
        // The link's own name and place look like any page's; that it leads out of the folder
        // shows only when it is resolved.
        fs::create_symlink(scratch / "secret.txt", folder / "link.html");
    }
    static void TearDownTestSuite() { made.reset(); }

    static std::unique_ptr<ScratchFolder> made;
    static fs::path scratch, folder;
};

std::unique_ptr<ScratchFolder> Resources::made;
fs::path Resources::scratch, Resources::folder;

TEST_F(Resources, ServesOnlyFilesInsideTheFolder)
{
    // Some refused URIs lead to a file that is there: css/../1_Install.html stays inside the
    // folder, and css%2Fwizard.css decodes to css/wizard.css. Dot segments and escaped slashes are
    // thus refused as such, not for where they lead. The query and fragment are dropped first, and
    // %20 becomes a blank.
    const struct {
        const char* uri;
        const char* file;  // relative to the folder; null: not served
    } cases[] = {
        {"orvane://wizard/1_Install.html", "1_Install.html"},
        {"orvane://wizard/css/wizard.css", "css/wizard.css"},
        {"orvane://wizard/1_Install.html?model=ABC#results", "1_Install.html"},
        {"orvane://wizard/two%20words.html", "two words.html"},
        {"orvane://wizard/../secret.txt", nullptr},
        {"orvane://wizard/css/../1_Install.html", nullptr},
        {"orvane://wizard/%2e%2e/secret.txt", nullptr},
        {"orvane://wizard/css%2Fwizard.css", nullptr},
        {"orvane://wizard/1_Install.html%00.css", nullptr},
        {"orvane://wizard/%zz", nullptr},
        {"orvane://wizard/", nullptr},
        {"orvane://wizard//etc/passwd", nullptr},
        {"orvane://wizard/css", nullptr},
        {"orvane://wizard/link.html", nullptr},
        {"orvane://wizard/missing.html", nullptr},
        {"orvane://other/1_Install.html", nullptr},
        {"file:///etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> file = ResourceFile(folder.string(), c.uri);
        if (c.file) {
            // The answer is an absolute path with its links resolved, so the expected one goes
            // through canonical too; the scratch folder may itself lie behind a link.
            EXPECT_EQ(file, fs::canonical(folder / c.file).string()) << c.uri;
        } else {
            EXPECT_EQ(file, std::nullopt) << c.uri;
        }
    }
}

}  // namespace
