// Baseline for the workbench benchmark: the least a WebKitGTK program does to
// show a page the way the application does. It opens a first window on a
// blank page, prints "ready" once that has loaded, then reads one address from
// standard input, opens a second window of the same size on it and closes the
// first. It ends when standard input closes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

GtkWidget* first_window = nullptr;

GtkWidget* open_window(const char* address) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_widget_show_all(window);
    return window;
}

void first_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
}

gboolean read_address(GIOChannel* channel, GIOCondition, gpointer) {
    gchar* line = nullptr;
    gsize length = 0;
    if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    std::string address(line, length);
    g_free(line);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) {
        address.pop_back();
    }
    if (!address.empty()) {
        open_window(address.c_str());
        if (first_window != nullptr) {
            gtk_widget_destroy(first_window);
            first_window = nullptr;
        }
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    first_window = open_window("about:blank");
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(first_window));
    g_signal_connect(view, "load-changed", G_CALLBACK(first_loaded), nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), read_address, nullptr);
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
