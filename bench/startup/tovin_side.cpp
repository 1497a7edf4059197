/*
 * Runs the benchmark pages through the framework on its GTK backend. run() builds an application
 * from a page, a manifest map, a command handler and a setup hook, then stays in run_return()
 * until the application exits. Both entry points open the window from their setup hook through
 * open_page(). The load run then watches the webview for the end of the load, while the round-trip
 * run answers the page's commands and exits on "done".
 */
#include "tovin_side.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "bench_page.hpp"
#include "framework/app.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "framework/recording/test_context.hpp"

namespace startup_bench {

namespace {

constexpr const char* kTitle = "Tovin";

// The framework exposes no load events; the benchmark watches the webview of
// its one window directly, as the bare program does.
WebKitWebView* find_webview() {
    WebKitWebView* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !found; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (child && WEBKIT_IS_WEB_VIEW(child)) {
            found = WEBKIT_WEB_VIEW(child);
        }
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(windows);
    return found;
}

// `app` points at the handle stored by run_tovin_load(). The time is printed before the exit is
// requested, so shutting down is not measured.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer app) {
    if (event == WEBKIT_LOAD_FINISHED) {
        print_finished();
        (void)static_cast<framework::AppHandle*>(app)->exit(0);
    }
}

framework::Result<void> open_page(const framework::AppHandle& app) {
    framework::WebviewWindowBuilder window(app, "loading",
                                           framework::WebviewUrl::app("index.html"));
    window.title(kTitle).inner_size(1180, 780);
    if (auto built = window.build(); !built) {
        return std::unexpected(built.error());
    }
    return {};
}

int run(std::string page, framework::ManifestMap manifests, framework::CommandHandler handler,
        framework::SetupHook setup) {
    // The asset path has to match the "index.html" that open_page() asks for.
    auto context = framework::recording::make_test_context(
        std::move(manifests),
        std::make_unique<framework::recording::MapAssets>(
            std::map<std::string, std::string, std::less<>>{{"/index.html", std::move(page)}}));
    framework::Builder builder;
    builder.invoke_handler(std::move(handler)).setup(std::move(setup));
    auto app = builder.build(std::move(context), framework::gtk::create_backend());
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().debug().c_str());
        return 1;
    }
    return app->run_return([](const framework::AppHandle&, const framework::RunEvent&) {});
}

}  // namespace

int run_tovin_load() {
    // The signal handler gets a raw pointer to the handle inside this optional. The shared pointer
    // held here keeps it at one address until run() returns. It stays empty until the setup hook
    // receives a handle.
    auto app_copy = std::make_shared<std::optional<framework::AppHandle>>();
    return run(load_page(), {}, nullptr, [app_copy](const framework::AppHandle& app) {
        auto opened = open_page(app);
        if (opened) {
            *app_copy = app;
            // Has to follow a successful open_page(), since the webview does not exist earlier.
            g_signal_connect(find_webview(), "load-changed", G_CALLBACK(on_load_changed),
                             &**app_copy);
        }
        return opened;
    });
}

int run_tovin_round_trip(int calls) {
    auto handler = [calls](framework::Invoke&& call) {
        if (call.command == "done") {
            auto ms = framework::get_invoke_arg<nlohmann::json>(call, "ms");
            // A missing or non-numeric `ms` becomes 0.0, for which print_rate prints "rate 0.0"
            // and does not divide.
            print_rate(calls, ms && ms->is_number() ? ms->get<double>() : 0.0);
            call.resolver.resolve(nullptr);
            (void)call.app().exit(0);
            return true;
        }
        // The page awaits each "ping", so its loop moves on once this answer arrives.
        call.resolver.resolve(nullptr);
        return true;
    };
    auto setup = [](const framework::AppHandle& app) -> framework::Result<void> {
        // The window name must equal the label used in open_page(), and the permissions correspond
        // to the "ping" and "done" commands named in the manifest below. The capability is added
        // before the page opens, so it is in place for the first call.
        framework::CapabilityRecord local;
        local.identifier = "bench";
        local.local = true;
        local.windows = {"loading"};
        local.permissions = {"allow-ping", "allow-done"};
        if (auto added = app.add_capability(local); !added) {
            return std::unexpected(added.error());
        }
        return open_page(app);
    };
    return run(round_trip_page("window.__tovinShell.invoke", calls),
               framework::recording::app_manifest({"ping", "done"}), handler, setup);
}

}  // namespace startup_bench
