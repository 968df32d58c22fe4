// The bridge object's work: loading the pages, answering FinderObj's
// calls, handing the search's and the jobs' results back to the page.
#include "HTMLControl.h"

#include <glib/gi18n.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <string.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LibraryFinder.h"
#include "LoadFailedPage.h"
#include "PageFunctions.h"
#include "core/BridgeCall.h"
#include "core/CameraMover.h"
#include "core/CameraSearch.h"
#include "core/FinderJobs.h"
#include "core/Language.h"
#include "core/NameServer.h"
#include "core/PageLocation.h"

namespace {

constexpr const char* kFirstPage = "1_Install.html";
// What the pages load for their texts; served from locale/LANGUAGE.js.
constexpr const char* kPageTexts = "locale/texts.js";
constexpr guint kCompletionPollMs = 1000;
// How often the page hears how a running search goes.
constexpr guint kProgressMs = 200;

// The wizard's resources folder, for as long as the process runs.
std::string theResourcesFolder;

// Runs `work` on the main loop, later.
void PostToMain(std::function<void()> work)
{
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The finder and the work the pages ask of it: the search, and the steps of
// moving a camera, which work on what the search found.
struct FinderWork {
    explicit FinderWork(const CameraSearch::CallPage& callPage)
        : search(shared, pages, callPage, [this](const std::vector<std::string>& macs) { CheckPasswords(macs); }),
          mover(shared, HostNameServer), jobs(pages, PostToMain, callPage)
    {
    }
    // Which of the cameras a page was given still take their factory
    // credentials: one job each, so that the page's own steps wait for one
    // exchange at most.
    void CheckPasswords(const std::vector<std::string>& macs)
    {
        for (const std::string& mac : macs) jobs.Run([this, mac] { return mover.CheckFactoryPassword(mac); });
    }
    LibraryFinder library;
    SharedFinder shared{library};
    PageTracker pages;
    CameraSearch search;
    CameraMover mover;  // used on the jobs' thread only
    FinderJobs jobs;
};

}  // namespace

struct _HTMLControl {
    GObject parent_instance;

    WebKitWebView* pHTMLUICtrl;  // not owned: the window holds it
    guint tCheckComplete;        // source id of the completion poll; 0 when none
    guint tProgress;             // source id of the search's progress for the page; 0 when none
    int viewWidth, viewHeight;   // set by the page; 0 while the view fills the window
    GtkWindow* aboutPanel;       // made when first shown; GTK keeps it
    std::string* aboutVersion;   // the application's version, as the about panel shows it
    FinderWork* work;
};

static void html_control_buildable_init(GtkBuildableIface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(HTMLControl, html_control, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(GTK_TYPE_BUILDABLE, html_control_buildable_init))

enum { PROP_0, PROP_HTML_UI_CTRL };

// ---- Page calls ---------------------------------------------------------

static gboolean checkComplete(gpointer data)
{
    auto* self = HTML_CONTROL(data);
    if (self->work->search.FinishSearchCamera()) return G_SOURCE_CONTINUE;
    self->tCheckComplete = 0;
    return G_SOURCE_REMOVE;
}

static gboolean reportProgress(gpointer data)
{
    auto* self = HTML_CONTROL(data);
    if (self->work->search.ReportProgress()) return G_SOURCE_CONTINUE;
    self->tProgress = 0;
    return G_SOURCE_REMOVE;
}

static void SearchCamera(HTMLControl* self, const BridgeCall& call)
{
    if (call.refused)
        self->work->search.RefuseSearch();
    else if (call.method == BridgeMethod::SearchAnyCamera)
        self->work->search.SearchAnyCamera();
    else
        self->work->search.SearchCamera(call.texts.at(0));
    if (self->tCheckComplete == 0)
        self->tCheckComplete = g_timeout_add(kCompletionPollMs, checkComplete, self);
    if (self->tProgress == 0) self->tProgress = g_timeout_add(kProgressMs, reportProgress, self);
}

// The steps of moving a camera, each a job with one result for the page.
static void MoveStep(HTMLControl* self, const BridgeCall& call)
{
    CameraMover& mover = self->work->mover;
    const std::vector<std::string>& t = call.texts;
    FinderJobs::Job job;
    switch (call.method) {
    case BridgeMethod::VerifyCamera:
        // The credentials are wiped once the library has them.
        job = [&mover, mac = t[0], user = t[1], password = t[2]]() mutable {
            return mover.Verify(mac, user, password);
        };
        break;
    case BridgeMethod::ProbeNetwork: job = [&mover, mac = t[0]] { return mover.ProbeNetwork(mac); }; break;
    case BridgeMethod::MoveCameraByDHCP: job = [&mover, mac = t[0]] { return mover.MoveByDHCP(mac); }; break;
    case BridgeMethod::MoveCameraToAddress:
        job = [&mover, mac = t[0], plan = AddressPlan{t[1], t[2], t[3], t[4]}] {
            return mover.MoveToAddress(mac, plan);
        };
        break;
    case BridgeMethod::FindCamera: job = [&mover, mac = t[0]] { return mover.FindCamera(mac); }; break;
    case BridgeMethod::SetFirstPassword:
        job = [&mover, mac = t[0], password = t[1]]() mutable { return mover.SetFirstPassword(mac, password); };
        break;
    default: return;
    }
    self->work->jobs.Run(std::move(job));
}

static GtkWindow* wizardWindow(HTMLControl* self)
{
    return GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(self->pHTMLUICtrl)));
}

static void OpenBrowser(HTMLControl* self, const std::string& url)
{
    if (!IsWebURL(url)) return;
    // Launched before the next page call is served, so that a CloseWizard
    // right after it cannot lose it.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(self->pHTMLUICtrl));
    GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(display);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(launch), &error)) {
        // Nothing is reported to the page; a line for whoever runs the wizard.
        std::fprintf(stderr, "orvane-wizard: no browser opened: %s\n", error->message);
        g_error_free(error);
    }
    g_object_unref(launch);
}

static void SetWindowSizeWidthHeight(HTMLControl* self, int width, int height)
{
    // No larger than the monitor the window is on, or the window itself
    // when there is no monitor to ask: the web view keeps an image of its
    // whole size, which for 16384 x 16384 points runs to gigabytes.
    GtkWidget* view = GTK_WIDGET(self->pHTMLUICtrl);
    GtkWidget* overlay = gtk_widget_get_parent(view);
    GdkRectangle most = {0, 0, gtk_widget_get_width(overlay), gtk_widget_get_height(overlay)};
    GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(view));
    if (GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_surface(gtk_widget_get_display(view), surface)
                                      : nullptr)
        gdk_monitor_get_geometry(monitor, &most);
    self->viewWidth = std::clamp(width, 1, std::max(most.width, 1));
    self->viewHeight = std::clamp(height, 1, std::max(most.height, 1));
    gtk_widget_queue_allocate(overlay);
}

gboolean html_control_place_web_view(HTMLControl* self, GtkWidget* view, GdkRectangle* frame,
                                     GtkOverlay* overlay)
{
    // At (0, 0), the window's size or the page's; the window clips a view
    // larger than itself.
    if (view != GTK_WIDGET(self->pHTMLUICtrl)) return FALSE;
    frame->x = frame->y = 0;
    frame->width = self->viewWidth ? self->viewWidth : gtk_widget_get_width(GTK_WIDGET(overlay));
    frame->height = self->viewHeight ? self->viewHeight : gtk_widget_get_height(GTK_WIDGET(overlay));
    return TRUE;
}

void html_control_set_version(HTMLControl* self, const std::string& shortVersion)
{
    delete self->aboutVersion;
    self->aboutVersion = new std::string(AboutVersionText(shortVersion));
}

void html_control_order_front_standard_about_panel(HTMLControl* self)
{
    if (!self->aboutPanel) {
        const char* version = self->aboutVersion ? self->aboutVersion->c_str() : "";
        self->aboutPanel = GTK_WINDOW(g_object_new(
            GTK_TYPE_ABOUT_DIALOG, "program-name", _("Orvane Setup Wizard"), "version", version, "comments",
            _("Finds your Orvane camera on the local network and opens its web page."),
            "logo-icon-name", ORVANE_APP_ID, "transient-for", wizardWindow(self), "hide-on-close", TRUE,
            nullptr));
    }
    gtk_window_present(self->aboutPanel);
}

void html_control_close_wizard(HTMLControl* self)
{
    if (self->work) {
        // Whoever closes the wizard during a camera's restart is told where
        // the camera will be, if only on the terminal.
        const std::string note = self->work->mover.RestartNote();
        if (!note.empty()) std::fprintf(stderr, "orvane-wizard: %s\n", note.c_str());
        self->work->search.Close();
    }
    // At once: no window teardown, no normal termination steps; a search
    // thread that still runs goes with the process.
    std::fflush(nullptr);
    _exit(0);
}

gboolean html_control_window_should_close(HTMLControl* self, GtkWindow*)
{
    // No value to return: closing the wizard ends the process (noreturn).
    html_control_close_wizard(self);
}

static void performBridgeCall(HTMLControl* self, const BridgeCall& call)
{
    switch (call.method) {
    case BridgeMethod::SearchCamera:
    case BridgeMethod::SearchAnyCamera: SearchCamera(self, call); break;
    case BridgeMethod::OpenBrowser: OpenBrowser(self, call.texts.at(0)); break;
    case BridgeMethod::SetWindowSize: SetWindowSizeWidthHeight(self, call.width, call.height); break;
    // No break: closing the wizard ends the process (noreturn), so nothing
    // runs on into the next case.
    case BridgeMethod::CloseWizard: html_control_close_wizard(self);
    case BridgeMethod::AboutPanel: html_control_order_front_standard_about_panel(self); break;
    case BridgeMethod::VerifyCamera:
    case BridgeMethod::ProbeNetwork:
    case BridgeMethod::MoveCameraByDHCP:
    case BridgeMethod::MoveCameraToAddress:
    case BridgeMethod::FindCamera:
    case BridgeMethod::SetFirstPassword: MoveStep(self, call); break;
    }
}

// ---- Web view events ----------------------------------------------------

// The arguments as the web process sent them: an array of variants, each a
// text, a number or an empty tuple for anything else.
static bool scriptValues(GVariant* parameters, std::vector<ScriptValue>& values)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("av"))) return false;
    GVariantIter iter;
    g_variant_iter_init(&iter, parameters);
    while (GVariant* value = g_variant_iter_next_value(&iter)) {
        GVariant* inner = g_variant_get_variant(value);
        if (g_variant_is_of_type(inner, G_VARIANT_TYPE_STRING))
            values.emplace_back(std::string(g_variant_get_string(inner, nullptr)));
        else if (g_variant_is_of_type(inner, G_VARIANT_TYPE_DOUBLE))
            values.emplace_back(g_variant_get_double(inner));
        else
            values.emplace_back(OtherValue{});
        g_variant_unref(inner);
        g_variant_unref(value);
    }
    return true;
}

static void Wipe(std::string& text)
{
    explicit_bzero(text.data(), text.size());
}

static gboolean userMessageReceived(WebKitWebView* view, WebKitUserMessage* message, gpointer data)
{
    // Only the wizard's own pages have FinderObj; a page shown now that is
    // not one of them has no business here either.
    const char* shown = webkit_web_view_get_uri(view);
    std::vector<ScriptValue> args;
    if (!shown || !IsOwnPage(shown) || !scriptValues(webkit_user_message_get_parameters(message), args))
        return TRUE;
    std::optional<BridgeCall> call = CheckBridgeCall(webkit_user_message_get_name(message), args);
    if (call) performBridgeCall(HTML_CONTROL(data), *call);
    // A password lives no longer than the call.
    for (ScriptValue& value : args) {
        if (auto* text = std::get_if<std::string>(&value)) Wipe(*text);
    }
    if (call) {
        for (std::string& text : call->texts) Wipe(text);
    }
    return TRUE;
}

// Work asked for by the page that is left is not delivered to the next.
static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_COMMITTED) HTML_CONTROL(data)->work->pages.NewPage();
}

// Only the wizard's own pages load, in the main frame and in sub-frames.
// A link to anything else (a camera's web page) opens in the browser.
static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer data)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (IsOwnPage(webkit_uri_response_get_uri(response)))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && IsOwnPage(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        OpenBrowser(HTML_CONTROL(data), uri);
    return TRUE;
}

static gboolean contextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer)
{
    return TRUE;  // handled: no menu
}

// ---- Set-up -------------------------------------------------------------

static void serveText(WebKitURISchemeRequest* request, const char* text, const char* type)
{
    GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(text), -1, g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(strlen(text)));
    webkit_uri_scheme_response_set_content_type(response, type);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

static void serveResource(WebKitURISchemeRequest* request, gpointer data)
{
    const std::string& folder = *static_cast<std::string*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string builtin = BuiltinResource(uri);
    if (!builtin.empty()) {
        GBytes* bytes = g_resources_lookup_data(builtin.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_content_type(response, ContentType(builtin));
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
        return;
    }
    std::optional<std::string> file;
    if (uri == PageURI(kPageTexts)) {
        // The pages' texts in the language of the wizard's catalogs.
        file = PageTextsFile(folder, CatalogLanguage());
        if (!file) {
            serveText(request, kNoPageTexts, "text/javascript");
            return;
        }
    } else {
        file = ResourceFile(folder, uri);
    }
    gchar* contents = nullptr;
    gsize length = 0;
    if (!file || !g_file_get_contents(file->c_str(), &contents, &length, nullptr)) {
        // Whoever runs the wizard learns what is missing, and where.
        const std::string why = WhyNotServed(folder, uri);
        std::fprintf(stderr, "orvane-wizard: %s\n", why.c_str());
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", why.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    webkit_uri_scheme_response_set_content_type(response, ContentType(*file));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void html_control_prepare_web_context(const AppBundle& bundle)
{
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_web_process_extensions_directory(context, bundle.bridgeFolder.c_str());
    theResourcesFolder = bundle.resourcesFolder;
    webkit_web_context_register_uri_scheme(context, kPageScheme, serveResource, &theResourcesFolder, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          kPageScheme);
}

// Once the interface file is loaded and pHTMLUICtrl is set.
static void awakeFromNib(HTMLControl* self)
{
    g_return_if_fail(self->pHTMLUICtrl);
    WebKitWebView* view = self->pHTMLUICtrl;
    g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), self);
    g_signal_connect(view, "context-menu", G_CALLBACK(contextMenu), self);
    g_signal_connect(view, "user-message-received", G_CALLBACK(userMessageReceived), self);
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), self);
    g_signal_connect(view, "load-failed", G_CALLBACK(ShowLoadFailedPage), &theResourcesFolder);

    self->tCheckComplete = 0;
    self->tProgress = 0;
    self->work = new FinderWork([self](const PageCall& call) { CallPageFunction(self->pHTMLUICtrl, call); });
    webkit_web_view_load_uri(view, PageURI(kFirstPage).c_str());
}

static void html_control_parser_finished(GtkBuildable* buildable, GtkBuilder*)
{
    awakeFromNib(HTML_CONTROL(buildable));
}

static void html_control_buildable_init(GtkBuildableIface* iface)
{
    iface->parser_finished = html_control_parser_finished;
}

static void html_control_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    auto* self = HTML_CONTROL(object);
    if (id == PROP_HTML_UI_CTRL)
        self->pHTMLUICtrl = WEBKIT_WEB_VIEW(g_value_get_object(value));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

static void html_control_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    auto* self = HTML_CONTROL(object);
    if (id == PROP_HTML_UI_CTRL)
        g_value_set_object(value, self->pHTMLUICtrl);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

static void html_control_finalize(GObject* object)
{
    auto* self = HTML_CONTROL(object);
    if (self->tCheckComplete) g_source_remove(self->tCheckComplete);
    if (self->tProgress) g_source_remove(self->tProgress);
    delete self->work;
    delete self->aboutVersion;
    G_OBJECT_CLASS(html_control_parent_class)->finalize(object);
}

static void html_control_class_init(HTMLControlClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = html_control_set_property;
    object->get_property = html_control_get_property;
    object->finalize = html_control_finalize;
    g_object_class_install_property(
        object, PROP_HTML_UI_CTRL,
        g_param_spec_object("pHTMLUICtrl", nullptr, nullptr, WEBKIT_TYPE_WEB_VIEW,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

static void html_control_init(HTMLControl*) {}
