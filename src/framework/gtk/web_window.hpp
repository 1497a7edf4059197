// One GTK window holding one webview, both under one label. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/backend.hpp"
#include "framework/gtk/gobject_ptr.hpp"
#include "framework/gtk/main_thread.hpp"
#include "framework/window.hpp"

namespace framework::gtk {

// What every window shares; owned by the backend, which outlives its windows.
struct WindowServices {
    BackendHost* host = nullptr;
    std::shared_ptr<MainThread> main;
    WebKitWebContext* context = nullptr;
    std::string bridge_key;
    std::string bridge_script;
    // Called from the window's "destroy" signal with the window's label. The
    // receiver may destroy the WebWindow inside the call.
    std::function<void(const std::string& label)> destroyed;
};

class WebWindow {
  public:
    // Builds and shows the window, then starts loading attributes.url.location
    // (already a full address). Every navigation goes to host->decide_navigation.
    static std::unique_ptr<WebWindow> create(const WindowAttributes& attributes,
                                             const WindowServices& services);
    ~WebWindow();

    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const { return label_; }
    GtkWindow* window() const { return window_.get(); }
    WebKitWebView* webview() const { return webview_.get(); }

    // Runs the script in the page. Until the first page has finished loading it
    // is queued: a script run earlier would land in the blank initial document
    // and be lost when the page replaces it.
    void eval(const std::string& script);
    void unminimize();
    // Raises and focuses a window that is shown and not minimized; does
    // nothing to a hidden or minimized one. A window whose restore was just
    // asked for counts as restored: GDK learns of it only when the window
    // manager has answered.
    void focus();
    // Destroys the GTK window; "destroy" then reports it through services.destroyed.
    void destroy();

  private:
    WebWindow(const WindowAttributes& attributes, const WindowServices& services);
    void connect_signals();
    void install_accelerators();
    std::string page_url() const;

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_quit_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType,
                                        gpointer self);
    static gboolean on_close_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType,
                                         gpointer self);

    std::string label_;
    const WindowServices& services_;

    // Objects first, so that the connections below go before them.
    GObjectPtr<GtkWindow> window_;
    GObjectPtr<WebKitUserContentManager> content_;
    GObjectPtr<WebKitWebView> webview_;
    GObjectPtr<GtkAccelGroup> accelerators_;
    std::vector<GClosure*> accelerator_closures_;
    std::vector<SignalConnection> connections_;
    bool first_load_finished_ = false;
    bool restore_requested_ = false;
    std::vector<std::string> pending_scripts_;
};

}  // namespace framework::gtk
