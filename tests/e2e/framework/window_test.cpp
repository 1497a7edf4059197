// Windows, the asset scheme and navigation on the real GTK backend and core.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "framework/recording/test_context.hpp"
#include "url/url.hpp"

namespace {

using nlohmann::json;

// Title and visibility are copied out while the application runs, so a test can still check them
// after run() has returned and the windows may be gone.
struct Toplevel {
    std::string title;
    bool visible;
};

// Call this from a handler while the application runs, as GTK may only be used from its own
// thread. It counts hidden toplevels too, so a window that was created but not shown still shows
// up in the result.
std::vector<Toplevel> toplevels() {
    std::vector<Toplevel> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        // GTK's list also holds popup windows such as menus and tooltips, which would spoil the
        // tests' window counts.
        if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) {
            continue;
        }
        // GTK returns null for a window without a title, and a std::string must not be built from
        // null.
        const char* title = gtk_window_get_title(window);
        found.push_back({title ? title : "", gtk_widget_get_visible(GTK_WIDGET(window)) != 0});
    }
    // Only the list cells belong to the caller; the windows stay GTK's.
    g_list_free(windows);
    return found;
}

// A 2 × 2 icon in constant data, as the manifest's icon is.
constexpr std::uint8_t kIconPixels[16] = {255, 0, 0,   255, 0, 255, 0, 255,
                                          0,   0, 255, 255, 0, 0,   0, 0};

TEST(Window, ServesTheLoadingPageWithItsAttributes) {
    e2e::PageRun run;
    run.icon = framework::Icon{kIconPixels, 2, 2};
    // The page's script sends the first report, and the eval made while handling it sends the
    // second.
    run.expected_reports = 2;
    std::vector<Toplevel> seen_windows;
    run.on_report = [&](const framework::AppHandle& app, const json&) {
        // The report being handled is already counted, so the size is 1 just once. The second
        // report arrives with size 2 and starts no further eval.
        if (run.reports.size() == 1) {
            seen_windows = toplevels();
            EXPECT_TRUE(app.get_window("loading")->eval("report('evaluated')"));
        }
    };
    // The assignments sit in try blocks because a locked property may throw; what counts is that
    // invoke is still a function afterwards. The fetch turns a rejection into 'failed', so a
    // served 404 can be told from a request that never got an answer, and the report waits for it
    // to carry all the values at once.
    run.files["/index.html"] = e2e::page(R"(<p id="state">正在启动 Tovin…</p><script>
      const shell = Object.getOwnPropertyDescriptor(window, '__tovinShell');
      try { window.__tovinShell = null; } catch (e) {}
      try { window.__tovinShell.invoke = null; } catch (e) {}
      fetch('missing.html').then((r) => r.status, (e) => 'failed').then((missing) => report({
        href: location.href,
        secure: window.isSecureContext,
        text: document.getElementById('state').textContent,
        size: [window.innerWidth, window.innerHeight],
        locked: !shell.writable && !shell.configurable && typeof window.__tovinShell.invoke === 'function',
        missing: missing,
      }));
    </script>)");

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 2u);
    const json& seen = run.reports[0];
    EXPECT_EQ(seen["href"], "tovin://localhost/index.html");
    EXPECT_EQ(seen["secure"], true);
    EXPECT_EQ(seen["text"], "正在启动 Tovin…");
    EXPECT_EQ(seen["size"], json({1180, 780}));
    EXPECT_EQ(seen["locked"], true);
    EXPECT_EQ(seen["missing"], 404);
    EXPECT_EQ(run.reports[1], "evaluated");
    ASSERT_EQ(seen_windows.size(), 1u);
    EXPECT_EQ(seen_windows[0].title, "Tovin（演示）");
    EXPECT_TRUE(seen_windows[0].visible);

    // The default icon shows the constant pixels where they lie.
    GList* icons = gtk_window_get_default_icon_list();
    // As with the toplevels, the list is the caller's to free but the pixbufs in it are not.
    ASSERT_EQ(g_list_length(icons), 1u);
    auto* icon = GDK_PIXBUF(icons->data);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    // This compares addresses, not colours: it holds only if the pixbuf wraps the array without
    // copying it. Pixels passed this way must therefore outlive the icon, which the constant's
    // static storage ensures.
    EXPECT_EQ(gdk_pixbuf_read_pixels(icon), kIconPixels);
    g_list_free(icons);
}

TEST(Window, NoDisplayMeansTheApplicationDoesNotBuild) {
    // GDK can open either an X11 or a Wayland display, so both variables have to go before the
    // backend is created.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    framework::Builder builder;
    auto app =
        builder.build(framework::recording::make_test_context(), framework::gtk::create_backend());
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error().kind, "Gtk");
    EXPECT_TRUE(app.error().message.starts_with("cannot open display")) << app.error().message;
}

// Ctrl+W closes the window (the last one, so the application exits); Ctrl+Q
// asks to quit with the window still open.
TEST(Window, KeyboardShortcutsCloseAndQuit) {
    struct Case {
        const char* keys;
        bool window_open_at_exit;
    };
    for (const Case& shortcut : {Case{"ctrl+w", false}, Case{"ctrl+q", true}}) {
        SCOPED_TRACE(shortcut.keys);
        e2e::PageRun run;
        run.expected_reports = 2;  // never reached: the shortcut ends the run
        // Stays empty if no exit is ever requested, and an empty optional equals neither true nor
        // false, so that case fails the comparison below.
        std::optional<bool> open_at_exit;
        run.on_event = [&](const framework::AppHandle& app, const framework::RunEvent& event) {
            if (event.kind == framework::RunEventKind::ExitRequested) {
                open_at_exit = app.get_window("loading").has_value();
            }
        };
        run.on_report = [&](const framework::AppHandle&, const json&) {
            // The trailing & lets the shell return at once, so the handler ends and the event loop
            // is free to receive the key. The status 0 therefore says nothing about whether
            // xdotool itself succeeded.
            const std::string command =
                std::string("xdotool mousemove 960 540 key ") + shortcut.keys + " &";
            EXPECT_EQ(std::system(command.c_str()), 0);
        };
        run.files["/index.html"] = e2e::page(R"(<script>
          window.addEventListener('load', () => report('ready'));
        </script>)");

        EXPECT_EQ(run.run(), 0);
        EXPECT_EQ(open_at_exit, shortcut.window_open_at_exit);
    }
}

TEST(Window, NavigationRefusedByTheHandlerNeverLeavesThePage) {
    e2e::PageRun run;
    std::vector<std::string> asked;
    // The handler is asked about the first load of the page as well, so it must allow the tovin
    // scheme or there would be no page to test. For https it returns false.
    run.on_navigation = [&](const url::Url& address) {
        asked.push_back(address.href());
        return address.scheme() != "https";
    };
    // The delay gives the navigation time to be decided. Had it gone through, the page and its
    // timer would be gone, and the report would not come from this address.
    run.files["/index.html"] = e2e::page(R"(<script>
      location.href = 'https://example.invalid/';
      setTimeout(() => report(location.href), 700);
    </script>)");

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0], "tovin://localhost/index.html");
    EXPECT_EQ(asked, (std::vector<std::string>{"tovin://localhost/index.html",
                                               "https://example.invalid/"}));
}

TEST(Window, NewWindowRequestsReachTheHandlerButOpenNoWindow) {
    e2e::PageRun run;
    run.expected_reports = 2;
    std::vector<std::string> asked;
    run.on_navigation = [&](const url::Url& address) {
        asked.push_back(address.href());
        return true;  // even an allowed new window is not opened
    };
    // Starts at 0, so the later check for 1 also fails if the 'clicked' report never arrives.
    std::size_t windows_after_click = 0;
    run.on_report = [&](const framework::AppHandle&, const json& value) {
        if (value == "ready") {
            // A real click in the middle of the screen, where the centred window
            // lies, so the link counts as the user's and is no blocked pop-up.
            EXPECT_EQ(std::system("xdotool mousemove 960 540 click 1 &"), 0);
        } else {
            windows_after_click = toplevels().size();
        }
    };
    // The link fills the whole viewport, so the click need not hit an exact spot. The page waits
    // 700 ms after the click before reporting, which leaves a wrongly opened window time to appear
    // in the count.
    run.files["/index.html"] = e2e::page(R"(
      <a href="https://example.invalid/new" target="_blank"
         style="position:fixed;inset:0;display:block">open</a>
      <script>
        document.addEventListener('click', () => setTimeout(() => report('clicked'), 700));
        window.addEventListener('load', () => report('ready'));
      </script>)");

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 2u);
    EXPECT_EQ(run.reports[1], "clicked");
    EXPECT_EQ(windows_after_click, 1u);
    EXPECT_EQ(asked, (std::vector<std::string>{"tovin://localhost/index.html",
                                               "https://example.invalid/new"}));
}

}  // namespace
