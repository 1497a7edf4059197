/*
 * Follows a local server's address through what is derived from it: the bare origin, a permission
 * record for pages of that origin, and a script that sets up notifications only when the page's
 * origin matches. Each step is tested by itself with a literal origin, so a failure points at one
 * function.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/shell/gateway_origin.hpp"
#include "main/shell/init_script.hpp"
#include "main/shell/notification_capability.hpp"

namespace tovin_desktop {
namespace {

TEST(GatewayOrigin, ElidesOnlyTheDefaultPort) {
    // Port 80 is dropped because it is the default for http; 443 stays, since it is the default
    // for https and these addresses are plain http. Path, query and fragment fall away.
    const struct {
        const char* address;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:4310/", "http://127.0.0.1:4310"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},
        {"http://127.0.0.1/workbench?x=1", "http://127.0.0.1"},
        {"http://localhost:8080/a#b", "http://localhost:8080"},
        {"http://LOCALHOST:443/", "http://localhost:443"},
    };
    for (const auto& c : cases) {
        auto address = url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(gateway_origin(*address), c.origin) << c.address;
    }
}

TEST(NotificationCapability, CoversTheOriginInMainOnly) {
    const auto record = notification_capability("http://127.0.0.1");
    EXPECT_EQ(record.identifier, "desktop-notifications");
    EXPECT_EQ(record.description, "");
    EXPECT_FALSE(record.local);
    EXPECT_EQ(record.remote_urls, std::vector<std::string>{"http://127.0.0.1/*"});
    EXPECT_EQ(record.windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(record.webviews.empty());
    const std::vector<std::string> permissions = {
        "allow-notification-status",         "allow-notification-request",
        "allow-notification-post",           "allow-notification-take-target",
        "allow-notification-set-preference",
    };
    // Comparing whole vectors makes the order count and lets no further permission slip in.
    EXPECT_EQ(record.permissions, permissions);
    EXPECT_FALSE(record.platforms.has_value());
}

TEST(NotificationsInitScript, IsTheExactText) {
    // The second case passes its keys out of order, yet the script lists them alphabetically:
    // nlohmann::json keeps object keys sorted, so the exact text does not depend on the caller's
    // order.
    const struct {
        const char* name;
        nlohmann::json preferences;
        const char* script;
    } cases[] = {
        {"defaults",
         {{"enabled", true}, {"everything", false}, {"muteNewMessages", false}},
         "if (location.origin === \"http://127.0.0.1:4310\") window.tovinDesktopNotifications = "
         "{ preferences: {\"enabled\":true,\"everything\":false,\"muteNewMessages\":false}, "
         "invoke: (command, args) => window.__tovinShell.invoke(command, args) };"},
        {"stored values, given out of order",
         {{"muteNewMessages", true}, {"enabled", false}, {"everything", false}},
         "if (location.origin === \"http://127.0.0.1:4310\") window.tovinDesktopNotifications = "
         "{ preferences: {\"enabled\":false,\"everything\":false,\"muteNewMessages\":true}, "
         "invoke: (command, args) => window.__tovinShell.invoke(command, args) };"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(notifications_init_script("http://127.0.0.1:4310", c.preferences), c.script)
            << c.name;
    }
}

TEST(NotificationsInitScript, WritesTheOriginAsAJsonString) {
    // An origin never holds these, but the script must stay well-formed anyway.
    const auto script = notifications_init_script("a\"b\\c", nlohmann::json::object());
    // The quotation mark and the backslash each gain a backslash, so neither can end the string
    // literal early or change its meaning.
    EXPECT_TRUE(script.starts_with(R"(if (location.origin === "a\"b\\c") window.)")) << script;
}

}  // namespace
}  // namespace tovin_desktop
