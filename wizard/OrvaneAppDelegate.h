// The application: reads the command line, loads the interface file (the
// window, its web view and the HTMLControl) and offers the About command.
#pragma once

#include <gtk/gtk.h>

#include "core/AppBundle.h"

G_BEGIN_DECLS

#define ORVANE_TYPE_APP_DELEGATE (orvane_app_delegate_get_type())
G_DECLARE_FINAL_TYPE(OrvaneAppDelegate, orvane_app_delegate, ORVANE, APP_DELEGATE, GtkApplication)

OrvaneAppDelegate* orvane_app_delegate_new(void);
const AppBundle& orvane_app_delegate_get_bundle(OrvaneAppDelegate* self);

G_END_DECLS
