// Moving the keyboard focus round the whole window, the page's controls
// and the header bar's, in both directions.
#include "KeyboardFocus.h"

namespace {

// Applies `set` to each child of `parent` now and whenever its children
// change: both widgets below make theirs anew as they see fit.
void ForEachChildFromNowOn(GtkWidget* parent, void (*set)(GtkWidget* child))
{
    GListModel* children = gtk_widget_observe_children(parent);
    const auto apply = [](GListModel* list, guint, guint, guint, gpointer data) {
        const auto each = reinterpret_cast<void (*)(GtkWidget*)>(data);
        for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
            auto* child = GTK_WIDGET(g_list_model_get_item(list, i));
            each(child);
            g_object_unref(child);
        }
    };
    apply(children, 0, 0, 0, reinterpret_cast<gpointer>(set));
    g_signal_connect(children, "items-changed", G_CALLBACK(+apply), reinterpret_cast<gpointer>(set));
    // Kept for as long as the parent lives.
    g_object_set_data_full(G_OBJECT(parent), "orvane-observed-children", children, g_object_unref);
}

// WebKit keeps a text view inside the web view to read key bindings with.
// It is mapped and focusable, so Tab past the page's last control put the
// focus in it, where nothing shows it and it takes every key.
void NotFocusableIfTextView(GtkWidget* child)
{
    if (GTK_IS_TEXT_VIEW(child)) gtk_widget_set_focusable(child, FALSE);
}

// GTK leaves the window buttons out of the focus chain.
void FocusableIfButton(GtkWidget* child)
{
    if (!GTK_IS_BUTTON(child)) return;
    gtk_widget_set_can_focus(child, TRUE);
    gtk_widget_set_focusable(child, TRUE);
}

bool IsTab(guint key)
{
    return key == GDK_KEY_Tab || key == GDK_KEY_ISO_Left_Tab || key == GDK_KEY_KP_Tab;
}

struct FocusState {
    GtkWidget* view;
    GtkWidget* focus = nullptr;  // not held: compared only
    bool lastInputKeyboard = false;
    guint32 lastKeyTime = 0;
    // The Tab that took the focus out of the page: WebKit moves the focus
    // on, then hands the same key back to the window, which would move it
    // once more.
    guint32 tabThatLeftThePage = 0;
};

bool Inside(GtkWidget* widget, GtkWidget* ancestor)
{
    return widget && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
}

gboolean keyPressed(GtkEventControllerKey* controller, guint key, guint, GdkModifierType modifiers, gpointer data)
{
    auto* state = static_cast<FocusState*>(data);
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    const guint32 time = gdk_event_get_time(event);
    state->lastInputKeyboard = true;
    state->lastKeyTime = time;
    if (!IsTab(key) || (modifiers & (GDK_CONTROL_MASK | GDK_ALT_MASK))) return FALSE;
    if (time == state->tabThatLeftThePage) {
        state->tabThatLeftThePage = 0;
        return TRUE;  // it has moved the focus already
    }
    GtkWidget* window = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    if (Inside(gtk_root_get_focus(GTK_ROOT(window)), state->view)) return FALSE;  // the page's to move
    // GTK's own move, made here so that a Tab that brings the focus into the
    // page goes on to the page's first control (Shift+Tab: its last) rather
    // than to the page with nothing focused on it.
    const bool back = key == GDK_KEY_ISO_Left_Tab || (modifiers & GDK_SHIFT_MASK);
    gtk_widget_child_focus(window, back ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD);
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
    if (Inside(gtk_root_get_focus(GTK_ROOT(window)), state->view))
        gtk_event_controller_key_forward(controller, state->view);
    return TRUE;
}

void pointerPressed(GtkGestureClick*, int, double, double, gpointer data)
{
    static_cast<FocusState*>(data)->lastInputKeyboard = false;
}

// Focus that the page hands to the window on Tab arrives without GTK having
// seen the key, so GTK would not show it.
void focusMoved(GtkWindow* window, GParamSpec*, gpointer data)
{
    auto* state = static_cast<FocusState*>(data);
    GtkWidget* now = gtk_window_get_focus(window);
    if (!now) return;  // on its way from one widget to the next
    if (Inside(state->focus, state->view) && !Inside(now, state->view) && state->lastInputKeyboard)
        state->tabThatLeftThePage = state->lastKeyTime;
    state->focus = now;
    if (state->lastInputKeyboard) gtk_window_set_focus_visible(window, TRUE);
}

}  // namespace

void KeepFocusInReach(GtkWindow* window, GtkWidget* view, std::initializer_list<GtkWidget*> windowButtons)
{
    ForEachChildFromNowOn(view, NotFocusableIfTextView);
    for (GtkWidget* controls : windowButtons) {
        gtk_widget_set_can_focus(controls, TRUE);
        ForEachChildFromNowOn(controls, FocusableIfButton);
    }

    auto* state = new FocusState{view};
    g_object_set_data_full(G_OBJECT(window), "orvane-focus-state", state,
                           [](gpointer data) { delete static_cast<FocusState*>(data); });
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), state);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    GtkGesture* clicks = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(clicks), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(clicks), GTK_PHASE_CAPTURE);
    g_signal_connect(clicks, "pressed", G_CALLBACK(pointerPressed), state);
    gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(clicks));
    g_signal_connect(window, "notify::focus-widget", G_CALLBACK(focusMoved), state);
}
