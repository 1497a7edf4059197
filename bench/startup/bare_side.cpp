/*
 * Serves one in-memory HTML page to a WebKitGTK window under the "bare" scheme and runs the GTK
 * main loop until the page is done. Both entry points fill served_page before the load starts,
 * because the scheme handler reads it when WebKit asks for the address. A load run ends in the
 * load-changed handler; a round-trip run ends in the script-message handler when the page sends
 * "done".
 */
#include "bare_side.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "bench_page.hpp"

namespace startup_bench {

namespace {

// serve() hands WebKit a stream that points into this string without copying it, so the string
// must not change while a load is in progress.
std::string served_page;

void serve(WebKitURISchemeRequest* request, gpointer) {
    // The null destroy function leaves the bytes owned by served_page.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(served_page.data(), served_page.size(), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(served_page.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

WebKitWebView* open_window(WebKitUserContentManager* content) {
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
    // Both properties are construct-only, so they have to be given to g_object_new and cannot be
    // set on a finished webview.
    auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                 "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
    gtk_widget_show_all(window);
    return webview;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        print_finished();
        gtk_main_quit();
    }
}

// Kept for on_message, which gets just the elapsed time from the page: 2000 calls in 500 ms print
// "rate 4000.0".
int calls_wanted = 0;

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer) {
    JSCValue* command = jsc_value_object_get_property(message, "cmd");
    char* name = jsc_value_to_string(command);
    if (std::strcmp(name, "done") == 0) {
        JSCValue* args = jsc_value_object_get_property(message, "args");
        JSCValue* ms = jsc_value_object_get_property(args, "ms");
        print_rate(calls_wanted, jsc_value_to_double(ms));
        g_object_unref(ms);
        g_object_unref(args);
        gtk_main_quit();
    }
    // "done" is answered like any other command, since gtk_main_quit merely asks the loop to stop.
    // The page awaits this reply before it sends its next "ping", so a path without a reply would
    // stall the run.
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "null");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_free(name);
    g_object_unref(command);
    return TRUE;
}

}  // namespace

int run_bare_load() {
    if (!gtk_init_check(nullptr, nullptr)) {
        return 1;
    }
    served_page = load_page();
    WebKitWebView* webview = open_window(webkit_user_content_manager_new());
    // Connected before the load is requested, so that no load event can be missed.
    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    webkit_web_view_load_uri(webview, "bare://localhost/index.html");
    gtk_main();
    return 0;
}

int run_bare_round_trip(int calls) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return 1;
    }
    calls_wanted = calls;
    // postMessage takes one value: the page's (command, args) become {cmd, args}.
    const std::string wrapper =
        "(() => { const post = window.webkit.messageHandlers.bare.postMessage.bind("
        "window.webkit.messageHandlers.bare); window.bareCall = (cmd, args) => post({ cmd, args "
        "}); })();";
    served_page = round_trip_page("window.bareCall", calls);
    // The handler and the wrapper script are in place before the webview exists. The script runs
    // at document start, so window.bareCall is defined by the time the page's load listener uses
    // it.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message),
                     nullptr);
    WebKitUserScript* script =
        webkit_user_script_new(wrapper.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    WebKitWebView* webview = open_window(content);
    webkit_web_view_load_uri(webview, "bare://localhost/index.html");
    gtk_main();
    return 0;
}

}  // namespace startup_bench
