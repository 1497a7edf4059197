#include <gtest/gtest.h>

#include <array>
#include <string>

#include "framework/acl.hpp"
#include "manifest/app_manifest.hpp"
#include "manifest/app_settings.hpp"
#include "manifest/authority.hpp"
#include "manifest/core_manifests.hpp"
#include "url/url.hpp"

namespace {

using framework::PageOrigin;

constexpr std::array<std::string_view, 5> kCommands = {
    "notification_status", "notification_request", "notification_post", "notification_take_target",
    "notification_set_preference"};

framework::AccessAuthority startup_authority() {
    return manifest::new_access_authority(
        manifest::build_core_manifests(manifest::build_app_manifest()),
        manifest::resolve_grants(manifest::build_app_settings()));
}

// The capability the shell adds once the gateway on port 4310 answers.
framework::CapabilityRecord desktop_notifications() {
    return {
        .identifier = "desktop-notifications",
        .description = "",
        .local = false,
        .remote_urls = {"http://127.0.0.1:4310/*"},
        .windows = {"main"},
        .webviews = {},
        .permissions = {"allow-notification-status", "allow-notification-request",
                        "allow-notification-post", "allow-notification-take-target",
                        "allow-notification-set-preference"},
        .platforms = std::nullopt,
    };
}

struct Caller {
    const char* window;
    const char* webview;
    const char* page;
    PageOrigin origin;
};

framework::Result<void> call(const framework::AccessAuthority& authority, std::string_view command,
                             const Caller& caller) {
    const auto page = url::parse(caller.page);
    EXPECT_TRUE(page.has_value()) << caller.page;
    return authority.check(command, {caller.window, caller.webview, *page, caller.origin});
}

std::string refusal(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

constexpr Caller kGatewayPage = {"main", "main", "http://127.0.0.1:4310/", PageOrigin::Remote};
constexpr Caller kLoadingPage = {"loading", "loading", "tovin://localhost/index.html",
                                 PageOrigin::Local};

TEST(AccessAuthority, RefusesEveryCallBeforeAnyGrant) {
    const framework::AccessAuthority authority = startup_authority();
    for (const Caller& caller : {kGatewayPage, kLoadingPage}) {
        for (std::string_view command : kCommands) {
            const auto result = call(authority, command, caller);
            ASSERT_FALSE(result.has_value()) << command << " from " << caller.page;
            EXPECT_EQ(result.error().message, refusal(command));
        }
    }
}

class GrantedAuthority : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(authority.add_runtime_capability(desktop_notifications()));
    }
    framework::AccessAuthority authority = startup_authority();
};

TEST_F(GrantedAuthority, OpensTheFiveCommandsToGatewayPagesInMain) {
    const Caller callers[] = {
        kGatewayPage,
        {"main", "main", "http://127.0.0.1:4310/workbench/chat/index.html?tab=1#top",
         PageOrigin::Remote},
        {"main", "main", "HTTP://127.0.0.1:4310/a", PageOrigin::Remote},
        // The webview label does not matter when the window is granted.
        {"main", "sidebar", "http://127.0.0.1:4310/", PageOrigin::Remote},
    };
    for (const Caller& caller : callers) {
        for (std::string_view command : kCommands) {
            EXPECT_TRUE(call(authority, command, caller).has_value())
                << command << " from " << caller.page;
        }
    }
}

TEST_F(GrantedAuthority, RefusesEveryOtherCaller) {
    const Caller callers[] = {
        kLoadingPage,
        // The loading page's address in a remote webview still is no gateway page.
        {"main", "main", "tovin://localhost/index.html", PageOrigin::Remote},
        {"main", "main", "http://127.0.0.1:4310/", PageOrigin::Local},
        {"main", "main", "http://127.0.0.1:4311/", PageOrigin::Remote},
        {"main", "main", "http://127.0.0.1/", PageOrigin::Remote},
        {"main", "main", "https://127.0.0.1:4310/", PageOrigin::Remote},
        {"main", "main", "http://127.0.0.2:4310/", PageOrigin::Remote},
        {"main", "main", "http://localhost:4310/", PageOrigin::Remote},
        {"main", "main", "http://127.0.0.1.evil.com:4310/", PageOrigin::Remote},
        {"main", "main", "http://evil.com/http://127.0.0.1:4310/", PageOrigin::Remote},
        {"main", "main", "http://127.0.0.1:4310@evil.com/", PageOrigin::Remote},
        {"loading", "loading", "http://127.0.0.1:4310/", PageOrigin::Remote},
        {"Main", "Main", "http://127.0.0.1:4310/", PageOrigin::Remote},
        {"main2", "main2", "http://127.0.0.1:4310/", PageOrigin::Remote},
        {"", "", "http://127.0.0.1:4310/", PageOrigin::Remote},
    };
    for (const Caller& caller : callers) {
        for (std::string_view command : kCommands) {
            const auto result = call(authority, command, caller);
            ASSERT_FALSE(result.has_value())
                << command << " from " << caller.window << " at " << caller.page;
            EXPECT_EQ(result.error().message, refusal(command));
        }
    }
}

TEST_F(GrantedAuthority, RefusesCommandsTheProgramDoesNotHave) {
    for (std::string_view command :
         {"notification_posts", "notification-post", "Notification_Post", "NOTIFICATION_STATUS",
          "notification_status ", "notification", "", "plugin:window|close", "close"}) {
        const auto result = call(authority, command, kGatewayPage);
        ASSERT_FALSE(result.has_value()) << command;
        EXPECT_EQ(result.error().message, refusal(command));
    }
}

TEST_F(GrantedAuthority, AMatchingDenyGrantRefuses) {
    framework::CapabilityRecord deny = desktop_notifications();
    deny.identifier = "deny-posting";
    deny.permissions = {"deny-notification-post"};
    ASSERT_TRUE(authority.add_runtime_capability(deny));

    const auto refused = call(authority, "notification_post", kGatewayPage);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, refusal("notification_post"));
    EXPECT_TRUE(call(authority, "notification_status", kGatewayPage).has_value());
}

TEST(AccessAuthority, UnknownPermissionFailsAndAddsNothing) {
    framework::AccessAuthority authority = startup_authority();
    const struct {
        const char* identifier;
        const char* message;
    } cases[] = {
        {"allow-notification-postt",
         "Permission allow-notification-postt of capability partial not found"},
        {"Allow-Notification-Post",
         "Permission Allow-Notification-Post of capability partial not found"},
        {"allow-notification_post",
         "Permission allow-notification_post of capability partial not found"},
        {"core:nothing:default", "Permission core:nothing:default of capability partial not found"},
        {"core:app:allow-exit", "Permission core:app:allow-exit of capability partial not found"},
        {"default", "Permission default of capability partial not found"},
    };
    for (const auto& c : cases) {
        framework::CapabilityRecord record = desktop_notifications();
        record.identifier = "partial";
        // A known permission first: it must not be granted when a later one fails.
        record.permissions = {"allow-notification-status", c.identifier};
        const auto added = authority.add_runtime_capability(record);
        ASSERT_FALSE(added.has_value()) << c.identifier;
        EXPECT_EQ(added.error().message, c.message);
        EXPECT_FALSE(call(authority, "notification_status", kGatewayPage).has_value());
    }
}

TEST(AccessAuthority, ResolvesIdentifiersNamingTheirManifest) {
    framework::AccessAuthority authority = startup_authority();
    framework::CapabilityRecord record = desktop_notifications();
    // The core sets grant nothing here: the framework has no page commands.
    record.permissions = {"__app-acl__:allow-notification-post", "core:default",
                          "core:window:default"};
    ASSERT_TRUE(authority.add_runtime_capability(record));
    EXPECT_TRUE(call(authority, "notification_post", kGatewayPage).has_value());
    EXPECT_FALSE(call(authority, "notification_status", kGatewayPage).has_value());
}

TEST(AccessAuthority, GrantContextsByWebviewAndForLocalPages) {
    framework::AccessAuthority authority = startup_authority();
    ASSERT_TRUE(authority.add_runtime_capability({
        .identifier = "loading-status",
        .description = "",
        .local = true,
        .remote_urls = {},
        .windows = {},
        .webviews = {"loading"},
        .permissions = {"allow-notification-status"},
        .platforms = std::nullopt,
    }));
    const Caller loading_in_other_window = {"splash", "loading", "tovin://localhost/index.html",
                                            PageOrigin::Local};
    EXPECT_TRUE(call(authority, "notification_status", kLoadingPage).has_value());
    EXPECT_TRUE(call(authority, "notification_status", loading_in_other_window).has_value());
    const Caller refused[] = {
        {"loading", "other", "tovin://localhost/index.html", PageOrigin::Local},
        {"loading", "loading", "http://127.0.0.1:4310/", PageOrigin::Remote},
    };
    for (const Caller& caller : refused) {
        EXPECT_FALSE(call(authority, "notification_status", caller).has_value()) << caller.webview;
    }
}

TEST(AccessAuthority, RefusesPatternsThatCanNeverMatch) {
    framework::AccessAuthority authority = startup_authority();
    for (const char* pattern :
         {"127.0.0.1:4310/*", "http://127.0.0.1:99999/*", "data:text/html,hi", "http://",
          "http://127.0.0.1:4310/*?x=1", "http://127.0.0.1:4310/*#top"}) {
        framework::CapabilityRecord record = desktop_notifications();
        record.remote_urls = {pattern};
        const auto added = authority.add_runtime_capability(record);
        ASSERT_FALSE(added.has_value()) << pattern;
        EXPECT_TRUE(added.error().message.starts_with("Capability desktop-notifications: "))
            << added.error().message;
    }
    EXPECT_FALSE(call(authority, "notification_status", kGatewayPage).has_value());
}

TEST(AccessAuthority, CapabilityLimitedToOtherPlatformsGrantsNothing) {
    const struct {
        std::optional<std::vector<std::string>> platforms;
        bool granted;
    } cases[] = {
        {std::nullopt, true},
        {std::vector<std::string>{"linux", "macOS"}, true},
        {std::vector<std::string>{"windows"}, false},
        {std::vector<std::string>{}, false},
    };
    for (const auto& c : cases) {
        framework::AccessAuthority authority = startup_authority();
        framework::CapabilityRecord record = desktop_notifications();
        record.platforms = c.platforms;
        ASSERT_TRUE(authority.add_runtime_capability(record));
        EXPECT_EQ(call(authority, "notification_post", kGatewayPage).has_value(), c.granted)
            << (c.platforms ? c.platforms->size() : 99);
    }
}

TEST(AccessAuthority, KeepsItsGrantsWhenMoved) {
    framework::AccessAuthority first = startup_authority();
    ASSERT_TRUE(first.add_runtime_capability(desktop_notifications()));
    framework::AccessAuthority moved(std::move(first));
    EXPECT_TRUE(call(moved, "notification_post", kGatewayPage).has_value());
    framework::AccessAuthority assigned = startup_authority();
    assigned = std::move(moved);
    EXPECT_TRUE(call(assigned, "notification_post", kGatewayPage).has_value());
    EXPECT_EQ(assigned.manifests().size(), 11u);
}

}  // namespace
