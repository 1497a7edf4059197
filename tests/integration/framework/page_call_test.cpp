/*
 * Follows a page's command call from the permission check through the handler to the reply the
 * page gets. The fixture opens a local window and a gateway window, wraps the test's handler so
 * that calls and their thread are recorded, and runs the app in the background. A test calls
 * start() first, then grant_gateway() if the call should reach the handler, then invokes a command
 * through ui_ and waits on the future for the reply. Calls refused by the permission check leave
 * the counter untouched, which is how the tests tell a refusal from an answer given by the
 * handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "harness.hpp"

namespace {

using nlohmann::json;

constexpr std::string_view kGatewayPage = "http://127.0.0.1:4310/workbench";

// Managed by the app and reached through state<Counter>() from both the handler and the test. The
// count is atomic because those run on different threads.
struct Counter {
    static constexpr std::string_view state_name = "framework_test::Counter";
    std::atomic<int> calls{0};
};

// One application with windows "loading" (a local page) and "main" (the
// gateway's page), and a handler whose behaviour each test picks.
class PageCallTest : public ::testing::Test {
  protected:
    // Must run before the other helpers are used, since run_ and ui_ are null until then. It
    // returns once the app is Ready, when both windows exist.
    void start(framework::CommandHandler handler) {
        framework::Builder builder;
        builder.manage<Counter>();
        builder.invoke_handler([handler = std::move(handler), this](framework::Invoke&& call) {
            handler_thread_ = std::this_thread::get_id();
            // Counted before the test's handler runs, so a call it declines or throws from still
            // counts as one that got through.
            call.app().state<Counter>().calls++;
            return handler(std::move(call));
        });
        builder.setup([](const framework::AppHandle& app) -> framework::Result<void> {
            auto loading = framework::WebviewWindowBuilder(app, "loading",
                                                           framework::WebviewUrl::app("index.html"))
                               .build();
            // The external address gives this window's calls the gateway's origin, which the grant
            // is matched against.
            auto main =
                framework::WebviewWindowBuilder(
                    app, "main", framework::WebviewUrl::external(url::parse(kGatewayPage).value()))
                    .build();
            // An error here makes the setup hook fail, so no test goes on with one window missing.
            if (!loading || !main) {
                return framework::fail("windows");
            }
            return {};
        });
        auto [app, ui] = framework_test::build(builder);
        ui_ = ui;
        run_ = std::make_unique<framework::recording::BackgroundRun>(std::move(app));
        ASSERT_TRUE(run_->wait_for_event(framework::RunEventKind::Ready));
    }

    void grant_gateway() {
        framework::CapabilityRecord grant;
        grant.identifier = "desktop-notifications";
        grant.remote_urls = {"http://127.0.0.1:4310/*"};
        grant.windows = {"main"};
        grant.permissions = {"allow-greet"};
        ASSERT_TRUE(run_->handle().add_capability(grant).has_value());
    }

    int handler_calls() const { return run_->handle().state<Counter>().calls; }

    framework::recording::RecordingBackend* ui_ = nullptr;
    std::unique_ptr<framework::recording::BackgroundRun> run_;
    std::thread::id handler_thread_;
};

// Echoes the calling window's label, so a call from "main" is answered with {"to":"main"}.
// Returning true tells the framework that the command was handled; false would turn the call into
// a "not found" reply.
bool resolve_hello(framework::Invoke&& call) {
    call.resolver.resolve(json{{"to", call.window_label}});
    return true;
}

TEST_F(PageCallTest, RefusedBeforeAnyGrantWithoutReachingTheHandler) {
    start(resolve_hello);
    // The local page is refused as well: that the manifest names "greet" does not by itself permit
    // it to anyone.
    for (const char* label : {"main", "loading"}) {
        const auto reply = ui_->invoke(label, "greet").get();
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value(), "Command greet not allowed by ACL");
        EXPECT_TRUE(reply.on_main_thread);
    }
    EXPECT_EQ(handler_calls(), 0);
}

TEST_F(PageCallTest, TheGrantOpensTheCommandToItsOriginAndWindowOnly) {
    start(resolve_hello);
    grant_gateway();

    const auto allowed = ui_->invoke("main", "greet").get();
    EXPECT_TRUE(allowed.ok);
    EXPECT_EQ(allowed.json_text, R"({"to":"main"})");
    // The handler stored its thread before answering, and the reply has been received, so the
    // value is settled here.
    EXPECT_NE(handler_thread_, std::this_thread::get_id());

    // Each row changes one thing about the allowed call, its window and page, port, address or
    // command name, to show that this alone is enough for a refusal.
    struct Refused {
        std::string label;
        std::string page_url;
        std::string command;
    };
    const Refused refused[] = {
        {"loading", "tovin://localhost/index.html", "greet"},  // local page, remote grant
        {"main", "http://127.0.0.1:4311/workbench", "greet"},  // another port
        {"main", "not a url", "greet"},                        // page address does not parse
        {"main", std::string(kGatewayPage), "Greet"},          // other letter case
        {"main", std::string(kGatewayPage), "greet "},
    };
    for (const auto& call : refused) {
        const auto reply = ui_->invoke_from(call.label, call.page_url, call.command).get();
        EXPECT_FALSE(reply.ok) << call.page_url;
        // The command is quoted back as it was sent, so "Greet" and "greet " keep their letter
        // case and trailing space in the message.
        EXPECT_EQ(reply.value(), "Command " + call.command + " not allowed by ACL");
    }
    // The one call is the allowed one at the top; the refused rows added nothing.
    EXPECT_EQ(handler_calls(), 1);
}

TEST_F(PageCallTest, ADeclinedCallIsNotFound) {
    start([](framework::Invoke&&) { return false; });
    grant_gateway();
    const auto reply = ui_->invoke("main", "greet").get();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value(), "Command greet not found");
    // The handler did run, which sets this reply apart from a refusal by the permission check,
    // where the count stays 0.
    EXPECT_EQ(handler_calls(), 1);
}

TEST_F(PageCallTest, AnExceptionBecomesTheRejection) {
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void, not bool.
    start([](framework::Invoke&&) -> bool { throw std::runtime_error("disk full"); });
    grant_gateway();
    const auto reply = ui_->invoke("main", "greet").get();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value(), "disk full");
}

TEST_F(PageCallTest, ALaterAnswerFromAnotherThreadReachesThePageOnTheMainThreadOnce) {
    std::vector<std::thread> workers;
    start([&workers](framework::Invoke&& call) {
        // The resolver and the argument are taken out of the call while the handler still has it;
        // the worker may run after the handler has returned and call is gone.
        workers.emplace_back([resolver = call.resolver,
                              name = framework::get_invoke_arg<std::string>(call, "name")] {
            // The first answer settles the call. The rejection after it has no effect, so the page
            // sees ok with the name; a missing name would be answered with "?".
            resolver.resolve(name.value_or("?"));
            resolver.reject_text("second answer");
        });
        return true;
    });
    grant_gateway();
    const auto reply = ui_->invoke("main", "greet", json{{"name", "通知"}}).get();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value(), "通知");
    EXPECT_TRUE(reply.on_main_thread);
    // A std::thread that is still joinable when destroyed ends the process, so the workers are
    // joined before the vector goes out of scope.
    for (auto& worker : workers) {
        worker.join();
    }
}

TEST_F(PageCallTest, ArgumentErrorsReachThePageAsText) {
    start([](framework::Invoke&& call) {
        // Yields either the converted value or a ready-made message, which is passed to the page
        // unchanged.
        auto value = framework::get_invoke_arg<bool>(call, "value");
        if (!value) {
            call.resolver.reject_text(value.error());
        } else {
            call.resolver.resolve(nullptr);
        }
        return true;
    });
    grant_gateway();
    // The true value converts, and resolve(nullptr) reaches the page as the JSON text null.
    EXPECT_EQ(ui_->invoke("main", "greet", json{{"value", true}}).get().json_text, "null");
    // Numbers are not coerced: 1 is reported as an integer where a boolean was expected.
    EXPECT_EQ(ui_->invoke("main", "greet", json{{"value", 1}}).get().value(),
              "invalid args `value` for command `greet`: invalid type: integer `1`, expected a "
              "boolean");
    // A bytes payload has no keys to look up, so the argument fails with a message of its own
    // instead of being reported as a wrong type.
    EXPECT_EQ(ui_->invoke("main", "greet", std::vector<std::uint8_t>{1}).get().value(),
              "invalid args `value` for command `greet`: command greet expected a value for key "
              "value but the IPC call used a bytes payload");
}

}  // namespace
