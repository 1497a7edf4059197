// Windows, the asset scheme and navigation on the real GTK backend and core.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "url/url.hpp"

namespace {

using nlohmann::json;

struct Toplevel {
    std::string title;
    bool visible;
};

std::vector<Toplevel> toplevels() {
    std::vector<Toplevel> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) {
            continue;
        }
        const char* title = gtk_window_get_title(window);
        found.push_back({title ? title : "", gtk_widget_get_visible(GTK_WIDGET(window)) != 0});
    }
    g_list_free(windows);
    return found;
}

TEST(Window, ServesTheLoadingPageWithItsAttributes) {
    e2e::PageRun run;
    std::vector<Toplevel> seen_windows;
    run.on_report = [&](const framework::AppHandle&, const json&) { seen_windows = toplevels(); };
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
    ASSERT_EQ(run.reports.size(), 1u);
    const json& seen = run.reports[0];
    EXPECT_EQ(seen["href"], "tovin://localhost/index.html");
    EXPECT_EQ(seen["secure"], true);
    EXPECT_EQ(seen["text"], "正在启动 Tovin…");
    EXPECT_EQ(seen["size"], json({1180, 780}));
    EXPECT_EQ(seen["locked"], true);
    EXPECT_EQ(seen["missing"], 404);
    ASSERT_EQ(seen_windows.size(), 1u);
    EXPECT_EQ(seen_windows[0].title, "Tovin（演示）");
    EXPECT_TRUE(seen_windows[0].visible);
}

TEST(Window, NavigationRefusedByTheHandlerNeverLeavesThePage) {
    e2e::PageRun run;
    std::vector<std::string> asked;
    run.on_navigation = [&](const url::Url& address) {
        asked.push_back(address.href());
        return address.scheme() != "https";
    };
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
