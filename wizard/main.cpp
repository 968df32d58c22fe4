// orvane-wizard: the camera setup wizard.
#include "LibraryFinder.h"
#include "OrvaneAppDelegate.h"

int main(int argc, char** argv)
{
    // GLib's own and the library's messages, debug ones too, on standard
    // error: the wizard's output stays its own.
    g_log_writer_default_set_use_stderr(TRUE);
    SendLibraryLinesToLog();
    OrvaneAppDelegate* app = orvane_app_delegate_new();
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
