#include "LoadFailedPage.h"

#include "core/PageLocation.h"

namespace {

// Everything it needs is here but the style sheet and the logo; without
// them it is plain, and still leads back.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Page not shown – Orvane Setup Wizard</title>
  <link rel="stylesheet" href="orvane://wizard/css/wizard.css">
</head>
<body>
  <div class="wizard">
    <nav class="steps" aria-label="Steps">
      <div class="brand">
        <img src="orvane://wizard/img/logo.svg" alt=""><span>Orvane<small>Setup Wizard</small></span>
      </div>
    </nav>
    <main>
      <div class="content">
        <h1>This page could not be shown</h1>
        <p class="lead">A part of the wizard is missing or damaged. Go back to the start and try again.
          If this page comes back, install the wizard again.</p>
      </div>
      <footer>
        <a class="button primary" href="orvane://wizard/1_Install.html" autofocus>Back to the start</a>
      </footer>
    </main>
  </div>
</body>
</html>
)";

}  // namespace

gboolean ShowLoadFailedPage(WebKitWebView* view, WebKitLoadEvent, const char* failingUri, GError* error, gpointer)
{
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR || !failingUri || !IsOwnPage(failingUri))
        return FALSE;
    webkit_web_view_load_alternate_html(view, kPage, failingUri, nullptr);
    return TRUE;
}
