// The wizard's bridge object, made by the interface file. It loads the
// first page into its web view pHTMLUICtrl, carries out what the pages ask
// of FinderObj (a camera search, the steps of moving a camera onto this
// host's network, the browser, the view's size, the about panel, closing)
// and hands the results back to the page that asked.
#pragma once

#include <gtk/gtk.h>

#include "core/AppBundle.h"

G_BEGIN_DECLS

#define HTML_TYPE_CONTROL (html_control_get_type())
G_DECLARE_FINAL_TYPE(HTMLControl, html_control, HTML, CONTROL, GObject)

// Makes the wizard's pages and its bridge available to every web view;
// before the interface file is loaded.
void html_control_prepare_web_context(const AppBundle& bundle);

// The version the about panel shows, from the application's bundle.
void html_control_set_version(HTMLControl* self, const std::string& shortVersion);
void html_control_order_front_standard_about_panel(HTMLControl* self);
// Ends the process with status 0.
[[noreturn]] void html_control_close_wizard(HTMLControl* self);
// Where the web view goes in the window (the overlay that holds it).
gboolean html_control_place_web_view(HTMLControl* self, GtkWidget* view, GdkRectangle* frame,
                                     GtkOverlay* overlay);
// The window's close button.
gboolean html_control_window_should_close(HTMLControl* self, GtkWindow* window);

G_END_DECLS
