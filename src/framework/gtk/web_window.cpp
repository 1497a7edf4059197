/*
 * Shows one top-level window with a single webview and connects its signals to the host. create
 * builds the widgets, connects the signals and only then starts the load, so no navigation or load
 * event is missed. Page messages are checked against the bridge key and passed on as calls with a
 * reply function, while navigations are put to the host for a decision. Scripts given to eval
 * before the first load ends are queued and run in order afterwards. The callbacks hold a raw
 * pointer to the window, and several can end with it deleted, so they must not touch it after
 * calling out.
 */
#include "framework/gtk/web_window.hpp"

#include <cmath>
#include <utility>

#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/compat.hpp"
#include "framework/gtk/page_message.hpp"
#include "framework/gtk/reply_channel.hpp"
#include "url/url.hpp"

namespace framework::gtk {

namespace {

int logical(double units) {
    return static_cast<int>(std::lround(units));
}

// Top frame only and at document start: sub-frames never get the bridge.
void add_top_frame_script(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The manager keeps its own reference, so the local one is dropped right after.
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

std::unique_ptr<WebWindow> WebWindow::create(const WindowAttributes& attributes,
                                             const WindowServices& services) {
    std::unique_ptr<WebWindow> window(new WebWindow(attributes, services));
    // The handlers store the object's address. It lives on the heap, so moving the unique_ptr into
    // the backend's map leaves that address valid.
    window->connect_signals();
    window->install_accelerators();
    gtk_widget_show_all(GTK_WIDGET(window->window_.get()));
    webkit_web_view_load_uri(window->webview_.get(), attributes.url.location.c_str());
    return window;
}

WebWindow::WebWindow(const WindowAttributes& attributes, const WindowServices& services)
    : label_(attributes.label), services_(services) {
    // The extra reference keeps the GtkWindow object valid after gtk_widget_destroy, so later
    // cleanup can still use the pointer.
    window_ = GObjectPtr<GtkWindow>::retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    // Each webview has a content manager of its own, so the manager a message
    // arrives at names the calling window.
    content_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    webview_ = GObjectPtr<WebKitWebView>::retain(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", services.context,
                                     "user-content-manager", content_.get(), nullptr)));

    const std::string handler(kMessageHandlerName);
    // Without this channel the bridge script finds no handler and returns without defining invoke,
    // so it is registered before any page loads.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_.get(), handler.c_str(), nullptr);
    // Added ahead of the window's own scripts so that they can already call invoke.
    add_top_frame_script(content_.get(), services.bridge_script);
    for (const std::string& script : attributes.initialization_scripts) {
        add_top_frame_script(content_.get(), script);
    }

    GtkWindow* window = window_.get();
    gtk_window_set_title(window, attributes.title.c_str());
    if (attributes.inner_size) {
        gtk_window_set_default_size(window, logical(attributes.inner_size->width),
                                    logical(attributes.inner_size->height));
    }
    if (attributes.min_inner_size) {
        // On the webview, which fills the window: the minimum is the inner one.
        gtk_widget_set_size_request(GTK_WIDGET(webview_.get()),
                                    logical(attributes.min_inner_size->width),
                                    logical(attributes.min_inner_size->height));
    }
    if (attributes.center) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview_.get()));
}

// Everything that could still call back with `this` is cut off here: signal handlers first, then
// the accelerator closures. The GTK objects may live on through references held elsewhere, for
// instance while GTK is still emitting "destroy".
WebWindow::~WebWindow() {
    connections_.clear();
    for (GClosure* closure : accelerator_closures_) {
        gtk_accel_group_disconnect(accelerators_.get(), closure);
    }
    const std::string handler(kMessageHandlerName);
    webkit_user_content_manager_unregister_script_message_handler(content_.get(), handler.c_str());
}

void WebWindow::connect_signals() {
    // The part after "::" is the signal's detail, which limits the handler to messages posted to
    // the bridge's channel.
    const std::string message_signal =
        std::string(compat::kReplyMessageSignal) + "::" + std::string(kMessageHandlerName);
    connections_.push_back(
        connect_signal(content_.get(), message_signal.c_str(), on_message, this));
    connections_.push_back(connect_signal(webview_.get(), "decide-policy", on_decide_policy, this));
    connections_.push_back(connect_signal(webview_.get(), "create", on_create, this));
    connections_.push_back(connect_signal(window_.get(), "destroy", on_destroy, this));
    connections_.push_back(connect_signal(webview_.get(), "load-changed", on_load_changed, this));
    connections_.push_back(
        connect_signal(window_.get(), "window-state-event", on_window_state, this));
}

// Ctrl+Q quits and Ctrl+W closes this window. Accelerators of the window run
// before the webview sees the key; copy, paste and the rest stay the webview's.
void WebWindow::install_accelerators() {
    accelerators_ = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    // New closures have a floating reference that the accelerator group takes over on connecting.
    // The pointers kept in `accelerator_closures_` own nothing and serve only to disconnect them
    // later.
    GClosure* quit = g_cclosure_new(G_CALLBACK(on_quit_accelerator), this, nullptr);
    GClosure* close = g_cclosure_new(G_CALLBACK(on_close_accelerator), this, nullptr);
    gtk_accel_group_connect(accelerators_.get(), GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE,
                            quit);
    gtk_accel_group_connect(accelerators_.get(), GDK_KEY_w, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE,
                            close);
    accelerator_closures_ = {quit, close};
    gtk_window_add_accel_group(window_.get(), accelerators_.get());
}

// Only the first load is waited for. After it, scripts go straight to the webview, even while a
// later navigation is in progress.
void WebWindow::eval(const std::string& script) {
    if (!first_load_finished_) {
        pending_scripts_.push_back(script);
        return;
    }
    compat::evaluate_script(webview_.get(), script.data(), static_cast<gssize>(script.size()));
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // A failed load also ends with FINISHED, so queued scripts never wait forever.
    if (event != WEBKIT_LOAD_FINISHED || self->first_load_finished_) {
        return;
    }
    // Set before the queue is run, or eval would put each script back in the queue instead of
    // running it.
    self->first_load_finished_ = true;
    // The queue is emptied into a temporary first, so the loop does not walk a member that eval
    // can append to.
    for (const std::string& script : std::exchange(self->pending_scripts_, {})) {
        self->eval(script);
    }
}

namespace {

// False as well before the widget is realized, when it has no GdkWindow yet.
bool iconified(GtkWidget* widget) {
    GdkWindow* surface = gtk_widget_get_window(widget);
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

}  // namespace

void WebWindow::unminimize() {
    GtkWidget* widget = GTK_WIDGET(window_.get());
    if (iconified(widget)) {
        // Deiconifying is only a request, and GDK reports the window as minimized until the window
        // manager responds. The flag covers that gap, and is set only when there is a state change
        // to wait for.
        restore_requested_ = true;
    }
    gtk_window_deiconify(window_.get());
}

void WebWindow::focus() {
    GtkWidget* widget = GTK_WIDGET(window_.get());
    if (!gtk_widget_get_visible(widget)) {
        return;
    }
    // A minimized window stays minimized on focus() alone, since gtk_window_present would restore
    // it. After unminimize() the old state may still be reported, but `restore_requested_` is true
    // and the window is presented.
    if (iconified(widget) && !restore_requested_) {
        return;
    }
    gtk_window_present(window_.get());
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    // The window manager has answered: from now on GDK's state is the truth.
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        static_cast<WebWindow*>(data)->restore_requested_ = false;
    }
    // FALSE lets the other handlers of this event run too.
    return FALSE;
}

// Emits "destroy" before returning, so on_destroy runs inside this call and the object may already
// be deleted when it comes back.
void WebWindow::destroy() {
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

// The webview has no address until a load has begun; that gives an empty string.
std::string WebWindow::page_url() const {
    const char* uri = webkit_web_view_get_uri(webview_.get());
    return uri ? uri : "";
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;  // WebKit's own choice: show what it can, ignore the rest
    }
    auto* self = static_cast<WebWindow*>(data);
    // The cast holds because the response type, which has a different decision class, has already
    // returned; navigation and new-window decisions share this one.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // An address that does not parse is refused without asking the host.
    const auto address = url::parse(uri ? uri : "");

    // The handler may close this window; nothing of `self` is used after it.
    g_object_ref(decision);
    const std::string label = self->label_;
    const bool allowed = address && self->services_.host->decide_navigation(label, *address);
    // A page never opens a window; the handler still saw the address, so it
    // can hand an external link to the system browser.
    if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        // A link meant for a new window is ignored here even when the host allows it; only
        // navigation in the existing page goes ahead.
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
    // TRUE tells WebKit the decision has been made, so its default handling does not run.
    return TRUE;
}

// A null result means no webview is provided, so a page's window.open gets no window.
GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    auto message = read_page_message(value, self->services_.bridge_key);
    if (!message) {
        // Not from the bridge, or malformed: answered here, never seen by the host.
        webkit_script_message_reply_return_error_message(reply, message.error().message.c_str());
        return TRUE;
    }
    // Shared because the reply function must be copyable. When its last copy goes without an
    // answer, the channel's destructor rejects the page's call. The command is copied here, before
    // it is moved into the call below.
    auto channel = std::make_shared<ReplyChannel>(self->services_.main, reply,
                                                  jsc_value_get_context(value), message->command);
    PageCall call{
        .window_label = self->label_,
        .webview_label = self->label_,
        .page_url = self->page_url(),
        .command = std::move(message->command),
        .body = std::move(message->body),
        .reply = [channel](bool ok,
                           std::string json_text) { channel->answer(ok, std::move(json_text)); },
    };
    self->services_.host->page_call(std::move(call));
    return TRUE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // Copied because the callee receives a reference, and `label_` would go away with the window.
    const std::string label = self->label_;
    self->services_.destroyed(label);  // may delete `self`
}

// Only passes the request on: whether and how to quit is up to the host, and no window is
// destroyed here.
gboolean WebWindow::on_quit_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType,
                                        gpointer data) {
    static_cast<WebWindow*>(data)->services_.host->quit_requested();
    return TRUE;
}

gboolean WebWindow::on_close_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType,
                                         gpointer data) {
    // May delete the object behind `data`, so nothing is read from it afterwards.
    static_cast<WebWindow*>(data)->destroy();
    return TRUE;
}

}  // namespace framework::gtk
