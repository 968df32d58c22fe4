// The application's start: its command line, the interface file, the
// window and the About command.
#include "OrvaneAppDelegate.h"

#include <glib/gi18n.h>
#include <webkit/webkit.h>

#include <filesystem>

#include "HTMLControl.h"
#include "KeyboardFocus.h"
#include "core/Language.h"

// Carries the application from command line to window through GApplication's virtual methods.
// Instance init fills the bundle from the executable's location, the local options may replace its
// resources folder, startup hands it to the web context and builds the window, and activate
// presents that window. The folder must therefore be settled before startup reads it. The actions
// fetch the HTMLControl from the builder whenever they run, so the builder stays until finalize,
// which also deletes the bundle.
struct _OrvaneAppDelegate {
    GtkApplication parent_instance;

    GtkWindow* window;    // not owned: GTK keeps its windows
    GtkBuilder* builder;  // owns the HTMLControl
    AppBundle* bundle;
};

G_DEFINE_FINAL_TYPE(OrvaneAppDelegate, orvane_app_delegate, GTK_TYPE_APPLICATION)

static const GOptionEntry kOptions[] = {
    {"resources", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME, nullptr,
     N_("Show the pages of DIR instead of the installed ones"), N_("DIR")},
    {},
};

// Returns a borrowed pointer, looked up by the object's id in the interface file. Usable only once
// startup has loaded that file into the builder.
static HTMLControl* htmlControl(OrvaneAppDelegate* self)
{
    return HTML_CONTROL(gtk_builder_get_object(self->builder, "htmlControl"));
}

static void about(GSimpleAction*, GVariant*, gpointer data)
{
    html_control_order_front_standard_about_panel(htmlControl(ORVANE_APP_DELEGATE(data)));
}

// Goes through the HTMLControl instead of ending the application here; Ctrl+Q arrives by this way
// as well.
static void quit(GSimpleAction*, GVariant*, gpointer data)
{
    html_control_close_wizard(htmlControl(ORVANE_APP_DELEGATE(data)));
}

static gint orvane_app_delegate_handle_local_options(GApplication* app, GVariantDict* options)
{
    auto* self = ORVANE_APP_DELEGATE(app);
    const char* folder = nullptr;
    // The format lends the bytes held by `options` without copying, so nothing is to be freed. A
    // relative folder is taken from the current directory: "../pages" given in /opt/wizard becomes
    // /opt/pages.
    if (g_variant_dict_lookup(options, "resources", "^&ay", &folder))
        self->bundle->resourcesFolder = std::filesystem::absolute(folder).lexically_normal().string();
    // A value of 0 or more would end the program with that exit status.
    return -1;  // go on
}

static void orvane_app_delegate_startup(GApplication* app)
{
    // The parent's startup comes first because it initialises GTK, which the widgets built below
    // depend on.
    G_APPLICATION_CLASS(orvane_app_delegate_parent_class)->startup(app);
    auto* self = ORVANE_APP_DELEGATE(app);

    static const GActionEntry kActions[] = {
        {"about", about, nullptr, nullptr, nullptr, {}},
        {"quit", quit, nullptr, nullptr, nullptr, {}},
    };
    // `self` becomes the `data` pointer that about and quit cast back.
    g_action_map_add_action_entries(G_ACTION_MAP(app), kActions, G_N_ELEMENTS(kActions), self);
    static const char* const kQuitKeys[] = {"<Primary>q", nullptr};
    gtk_application_set_accels_for_action(GTK_APPLICATION(app), "app.quit", kQuitKeys);

    html_control_prepare_web_context(*self->bundle);
    // The builder looks classes up by name, and a type that is not registered yet may not be
    // found; these calls register the ones the interface file needs.
    g_type_ensure(WEBKIT_TYPE_WEB_VIEW);
    g_type_ensure(WEBKIT_TYPE_NETWORK_SESSION);
    g_type_ensure(HTML_TYPE_CONTROL);

    // The interface file names its handlers as text. The scope ties those names to functions and
    // must be set before the file is added, as the signals are connected while it loads.
    GtkBuilderScope* scope = gtk_builder_cscope_new();
    gtk_builder_cscope_add_callback_symbol(GTK_BUILDER_CSCOPE(scope), "windowShouldClose",
                                           G_CALLBACK(html_control_window_should_close));
    gtk_builder_cscope_add_callback_symbol(GTK_BUILDER_CSCOPE(scope), "placeWebView",
                                           G_CALLBACK(html_control_place_web_view));
    self->builder = gtk_builder_new();
    gtk_builder_set_scope(self->builder, scope);
    // The builder holds its own reference to the scope.
    g_object_unref(scope);
    gtk_builder_add_from_resource(self->builder, "/org/orvane/Wizard/OrvaneWizard.ui", nullptr);

    html_control_set_version(htmlControl(self), self->bundle->shortVersion);
    self->window = GTK_WINDOW(gtk_builder_get_object(self->builder, "window"));
    // The application keeps running as long as it has a window, and its accelerators work in the
    // windows added to it.
    gtk_window_set_application(self->window, GTK_APPLICATION(app));
    GtkWidget* view = GTK_WIDGET(gtk_builder_get_object(self->builder, "pHTMLUICtrl"));
    KeepFocusInReach(self->window, view,
                     {GTK_WIDGET(gtk_builder_get_object(self->builder, "windowButtonsStart")),
                      GTK_WIDGET(gtk_builder_get_object(self->builder, "windowButtons"))});
}

static void orvane_app_delegate_activate(GApplication* app)
{
    gtk_window_present(ORVANE_APP_DELEGATE(app)->window);
}

static void orvane_app_delegate_finalize(GObject* object)
{
    auto* self = ORVANE_APP_DELEGATE(object);
    g_clear_object(&self->builder);
    delete self->bundle;
    // Chained last, since the parent's finalize ends the instance whose fields are used above.
    G_OBJECT_CLASS(orvane_app_delegate_parent_class)->finalize(object);
}

static void orvane_app_delegate_class_init(OrvaneAppDelegateClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = orvane_app_delegate_finalize;
    G_APPLICATION_CLASS(klass)->handle_local_options = orvane_app_delegate_handle_local_options;
    G_APPLICATION_CLASS(klass)->startup = orvane_app_delegate_startup;
    G_APPLICATION_CLASS(klass)->activate = orvane_app_delegate_activate;
}

static void orvane_app_delegate_init(OrvaneAppDelegate* self)
{
    std::error_code error;
    // The link names the running executable however it was started. With `error` passed, a failed
    // read gives an empty path instead of an exception.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // GObject allocates the instance without running C++ constructors, so the bundle is a separate
    // object made with new.
    self->bundle = new AppBundle(AppBundle::ForExecutable(executable.string()));
    UseDesktopLanguage(self->bundle->localeFolder);
    g_application_add_main_option_entries(G_APPLICATION(self), kOptions);
}

OrvaneAppDelegate* orvane_app_delegate_new(void)
{
    // Not unique: a second wizard is a second window, with no session bus
    // needed to find out.
    return ORVANE_APP_DELEGATE(g_object_new(ORVANE_TYPE_APP_DELEGATE, "application-id", ORVANE_APP_ID,
                                            "flags", G_APPLICATION_NON_UNIQUE, nullptr));
}

// The reference is good for as long as `self` lives; resourcesFolder can still change until the
// local options have been handled.
const AppBundle& orvane_app_delegate_get_bundle(OrvaneAppDelegate* self)
{
    return *self->bundle;
}
