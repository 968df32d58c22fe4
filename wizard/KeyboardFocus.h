// Tab and Shift+Tab through the whole window: the page's controls, then the
// header bar's (the menu and the window buttons), and round again, with the
// focus shown wherever it is.
#pragma once

#include <gtk/gtk.h>

#include <initializer_list>

// `view` is the window's web view; `windowButtons`, the header bar's
// GtkWindowControls.
void KeepFocusInReach(GtkWindow* window, GtkWidget* view, std::initializer_list<GtkWidget*> windowButtons);
