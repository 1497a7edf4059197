/*
 * Builds a real application around one test page, runs its main loop and hands back the exit code.
 * run() first gathers the command permissions, then registers the command handler and a setup step
 * that grants capabilities and opens the window. Once the loop runs, the page's "report" calls
 * fill the reports list, and reaching the expected number asks the application to exit. A watchdog
 * thread asks for the same with another code when the time limit passes first.
 */
#include "app_harness.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/gtk/gtk_backend.hpp"
#include "framework/recording/test_context.hpp"

namespace e2e {

namespace {

// Ends a run that hangs with exit code 124, so the test fails instead of the
// CTest time-out killing it without a word.
class Watchdog {
  public:
    // The thread writes to `fired` without a lock the caller shares, so the caller may read it
    // only after the destructor has joined.
    Watchdog(framework::AppHandle app, std::chrono::seconds limit, bool& fired)
        : thread_([this, app, limit, &fired] {
              std::unique_lock lock(mutex_);
              // wait_for answers the predicate's value, so false means the limit passed while
              // stopped_ was still unset; a spurious wake-up just waits on.
              if (!stop_wanted_.wait_for(lock, limit, [this] { return stopped_; })) {
                  fired = true;
                  (void)app.exit(124);
              }
          }) {}
    ~Watchdog() {
        {
            // Setting the flag under the mutex keeps the notification from slipping in between the
            // thread's test of stopped_ and its going to sleep.
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_wanted_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable stop_wanted_;
    bool stopped_ = false;
    // Declared last so that the mutex, condition variable and flag exist before the thread starts
    // using them.
    std::thread thread_;
};

}  // namespace

std::string page(std::string_view body) {
    std::string html = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">";
    // The helpers go into the head, so scripts in `body` can call invoke and report as soon as
    // they run.
    html.append(kPageHelpers).append("</head><body>").append(body).append("</body></html>");
    return html;
}

// Use a fresh PageRun for each run: reports and timed_out are not cleared here, and old reports
// would count towards the expected number.
int PageRun::run() {
    std::vector<std::string_view> names{"report"};
    names.insert(names.end(), commands.begin(), commands.end());
    // app_manifest takes a fixed list; gather the permissions one command at a time.
    framework::ManifestMap manifests;
    // This only makes the permissions known to the application; the capabilities added in setup
    // decide which are granted.
    for (std::string_view name : names) {
        auto one = framework::recording::app_manifest({name});
        for (auto& [id, permission] : one["__app-acl__"].permissions) {
            manifests["__app-acl__"].permissions.emplace(id, permission);
        }
    }
    auto context = framework::recording::make_test_context(
        std::move(manifests), std::make_unique<framework::recording::MapAssets>(files));
    context.default_window_icon = icon;

    framework::Builder builder;
    builder.invoke_handler([this](framework::Invoke&& call) {
        if (call.command != "report") {
            // Without a handler the answer is false, meaning the call was not taken.
            return handler && handler(call);
        }
        auto value = framework::get_invoke_arg<nlohmann::json>(call, "value");
        // An unreadable argument is recorded as a "bad report" string, so it still counts and
        // shows up in the test's comparison.
        reports.push_back(value ? *value : nlohmann::json("bad report: " + value.error()));
        // The page is answered before on_report and the exit below, so its promise does not depend
        // on either.
        call.resolver.resolve(nullptr);
        const framework::AppHandle app = call.app();
        if (on_report) {
            on_report(app, reports.back());
        }
        // Equality asks for the exit once; later reports are still recorded. With expected_reports
        // at 0 it never matches, and the run must end some other way.
        if (reports.size() == expected_reports) {
            (void)app.exit(0);
        }
        return true;
    });
    builder.setup([this](const framework::AppHandle& app) -> framework::Result<void> {
        framework::CapabilityRecord local;
        local.identifier = "test-local";
        local.local = true;
        local.windows = {"loading"};
        local.permissions = {"allow-report"};
        local.permissions.insert(local.permissions.end(), local_permissions.begin(),
                                 local_permissions.end());
        // The grants are added before the window is built, so they are in place when the page
        // makes its first call.
        if (auto added = app.add_capability(local); !added) {
            return std::unexpected(added.error());
        }
        for (const auto& [pattern, permission] : remote_grants) {
            framework::CapabilityRecord remote;
            remote.identifier = "test-remote-" + permission;
            remote.remote_urls = {pattern};
            remote.windows = {"loading"};
            remote.permissions = {permission};
            if (auto added = app.add_capability(remote); !added) {
                return std::unexpected(added.error());
            }
        }
        framework::WebviewWindowBuilder window(app, "loading",
                                               framework::WebviewUrl::app("index.html"));
        window.title("Tovin（演示）").inner_size(1180, 780).min_inner_size(720, 480).center();
        window.on_navigation(on_navigation ? on_navigation : [](const url::Url&) { return true; });
        if (auto built = window.build(); !built) {
            return std::unexpected(built.error());
        }
        return {};
    });

    auto app = builder.build(std::move(context), framework::gtk::create_backend());
    if (!app) {
        ADD_FAILURE() << "the application did not build: " << app.error().debug();
        // Differs from both 0 and the watchdog's 124, so a test expecting a normal end fails here
        // too.
        return -1;
    }
    // The limit counts from here, after the build. Being declared after `app`, the watchdog is
    // destroyed first, and its join completes before the caller can read timed_out.
    Watchdog watchdog(app->handle(), limit, timed_out);
    return app->run_return(
        [this](const framework::AppHandle& handle, const framework::RunEvent& event) {
            if (on_event) {
                on_event(handle, event);
            }
        });
}

}  // namespace e2e
