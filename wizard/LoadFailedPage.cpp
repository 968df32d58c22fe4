// The page shown when one of the wizard's pages could not be loaded, from
// copies built into the wizard.
#include "LoadFailedPage.h"

#include <glib/gi18n.h>

#include <filesystem>

#include "core/Language.h"
#include "core/PageLocation.h"

namespace fs = std::filesystem;

namespace {

// Answers a failed page load with HTML put together in memory, and maps the built-in addresses
// that HTML uses to resource paths. ShowLoadFailedPage sorts out the failures it takes on, looks
// on disk for the first page and picks one of two texts, which Page wraps in the fixed markup.
// Page inserts heading and lead as they come, so callers escape them first. A new built-in file in
// the markup also needs its name in BuiltinResource.
constexpr const char* kFirstPage = "1_Install.html";

// Quotes are escaped too, so the result fits inside an attribute value such as the aria-label.
// GLib allocates the escaped text, hence the copy and the g_free.
std::string Escaped(const std::string& text)
{
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    std::string html = escaped;
    g_free(escaped);
    return html;
}

// `heading` and `lead` already escaped; the way back only when it leads
// somewhere.
std::string Page(const std::string& heading, const std::string& lead, bool wayBack)
{
    const std::string language = CatalogLanguage();
    std::string page = R"(<!DOCTYPE html>
<html lang=")" + (language.empty() ? std::string("en") : language) + R"(">
<head>
  <meta charset="utf-8">
  <title>)" + Escaped(_("Orvane Setup Wizard")) +
                       R"(</title>
  <link rel="stylesheet" href="orvane://builtin/wizard.css">
  <script src="orvane://builtin/failed.js"></script>
</head>
<body>
  <div class="wizard">
    <nav class="steps" aria-label=")" + Escaped(_("Steps")) +
                       R"(">
      <div class="brand">
        <img src="orvane://builtin/logo.svg" alt=""><span>Orvane<small>)" +
                       Escaped(_("Setup Wizard")) + R"(</small></span>
      </div>
    </nav>
    <main>
      <div class="content">
        <h1>)" + heading + R"(</h1>
        <p class="lead">)" + lead + R"(</p>
      </div>
      <footer>
)";
    // The way on has the focus: back to the start when it is there.
    const std::string closeAttributes = wayBack ? "" : R"( class="primary" autofocus)";
    page += R"(        <button type="button" id="close")" + closeAttributes + ">" + Escaped(_("Close")) + "</button>\n";
    // The link spells out the file name that kFirstPage holds; change both together, or the check
    // on disk and the link will mean different files.
    if (wayBack)
        page += R"(        <a class="button primary" href="orvane://wizard/1_Install.html" autofocus>)" +
                Escaped(_("Back to the start")) + "</a>\n";
    page += R"(
      </footer>
    </main>
  </div>
</body>
</html>
)";
    return page;
}

}  // namespace

// The name must match a listed file exactly: "wizard.css?x" gives an empty string. The path is
// built from the list's entry, not from the request.
std::string BuiltinResource(const std::string& uri)
{
    const std::string prefix = kBuiltinPrefix;
    if (uri.compare(0, prefix.size(), prefix) != 0) return {};
    const std::string name = uri.substr(prefix.size());
    for (const char* file : {"wizard.css", "logo.svg", "failed.js"}) {
        if (name == file) return std::string("/org/orvane/Wizard/builtin/") + file;
    }
    return {};
}

gboolean ShowLoadFailedPage(WebKitWebView* view, WebKitLoadEvent, const char* failingUri, GError* error,
                            gpointer resourcesFolder)
{
    // FALSE leaves the failure to WebKit's own handling. The null test must stay ahead of
    // IsOwnPage, which gets the address next.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR || !failingUri || !IsOwnPage(failingUri))
        return FALSE;
    const std::string& folder = *static_cast<const std::string*>(resourcesFolder);
    std::error_code missing;
    // The error_code overload reports instead of throwing. If it stays clear although the result
    // is false, as for a folder of that name, the text below gives a fixed reason instead of a
    // system message.
    const bool firstPageThere = fs::is_regular_file(fs::path(folder) / kFirstPage, missing);
    std::string page;
    if (firstPageThere) {
        page = Page(Escaped(_("This page could not be shown")),
                    Escaped(_("A part of the wizard is missing or damaged. Go back to the start and try again. If "
                              "this page comes back, install the wizard again.")),
                    true);
    } else {
        // Nothing of the wizard's own can be shown: say where it was looked for.
        gchar* lead = g_strdup_printf(
            _("The wizard looks for its pages in %s, and they are not there: %s. Install the wizard again."),
            ("<bdi>" + Escaped(folder) + "</bdi>").c_str(),
            Escaped(missing ? missing.message() : _("its first page is missing")).c_str());
        // Folder and reason were escaped one by one; escaping the finished lead would make the
        // element around the folder show as text.
        page = Page(Escaped(_("The wizard's pages are missing")), lead, false);
        g_free(lead);
    }
    webkit_web_view_load_alternate_html(view, page.c_str(), failingUri, nullptr);
    return TRUE;
}
