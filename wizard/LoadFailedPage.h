// The wizard's own page for one of its pages that could not be loaded, in
// place of the web view's error page. It works without the wizard's
// resources folder (its style sheet, logo and script are built into the
// wizard): it says what is missing, leads back to the first page when that
// is there, and closes the wizard.
#pragma once

#include <webkit/webkit.h>

#include <string>

// Where the built-in files are served from: orvane://builtin/NAME.
constexpr const char* kBuiltinPrefix = "orvane://builtin/";
// The resource path of a built-in file for such a URI, if it is one.
std::string BuiltinResource(const std::string& uri);

// The web view's "load-failed" handler, `resourcesFolder` the wizard's
// resources folder (a std::string): whether it showed the page. Loads that
// were only stopped (a new one began, or the content policy said no) are no
// failure.
gboolean ShowLoadFailedPage(WebKitWebView* view, WebKitLoadEvent event, const char* failingUri, GError* error,
                            gpointer resourcesFolder);
