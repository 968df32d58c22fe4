// orvane-wizard: the camera setup wizard.
#include "OrvaneAppDelegate.h"

int main(int argc, char** argv)
{
    OrvaneAppDelegate* app = orvane_app_delegate_new();
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
