// The wizard's own page for one of its pages that could not be loaded, in
// place of the web view's error page: it says so and leads back to the
// first page.
#pragma once

#include <webkit/webkit.h>

// The web view's "load-failed" handler: whether it showed the page. Loads
// that were only stopped (a new one began, or the content policy said no)
// are no failure.
gboolean ShowLoadFailedPage(WebKitWebView* view, WebKitLoadEvent event, const char* failingUri, GError* error,
                            gpointer unused);
