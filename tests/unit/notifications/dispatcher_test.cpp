/*
 * Checks how the bridge recognises its commands: a name has to equal a known one byte for byte,
 * and a call under another name is declined with no answer sent. The first test gives bare strings
 * to match_notification_command; the second sends whole calls through invoke_handler and counts
 * the answers.
 */
#include "notifications/dispatcher.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/test_app.hpp"
#include "support/test_calls.hpp"

namespace tovin_desktop::notifications {
namespace {

using Command = NotificationCommand;

struct NameCase {
    std::string name;
    // Empty when the name must match no command.
    std::optional<Command> command;
};

TEST(MatchNotificationCommand, TakesTheFiveNamesByteForByte) {
    const NameCase cases[] = {
        {"notification_post", Command::Post},
        {"notification_status", Command::Status},
        {"notification_request", Command::Request},
        {"notification_take_target", Command::TakeTarget},
        {"notification_set_preference", Command::SetPreference},
        // Letter case, blanks and near names.
        {"Notification_post", std::nullopt},
        {"NOTIFICATION_STATUS", std::nullopt},
        {"notification_post ", std::nullopt},
        {" notification_post", std::nullopt},
        {"notification_status\n", std::nullopt},
        {"notification-request", std::nullopt},
        {"notification_take", std::nullopt},
        {"notification", std::nullopt},
        {"", std::nullopt},
        // Same length as a command, different bytes.
        {"notification_posx", std::nullopt},
        {"xotification_status", std::nullopt},
        {"notification_requesT", std::nullopt},
        {"notification_take_targe_", std::nullopt},
        {"notification_set_preferencf", std::nullopt},
        {std::string("notification_pos\0", 17), std::nullopt},
        {std::string("notification_post\0", 18), std::nullopt},
    };
    // The explicit lengths in the last two rows keep their NULs: 17 bytes make a name as long as
    // "notification_post" with a NUL for its last letter, 18 bytes make the full name plus a NUL.
    for (const NameCase& c : cases) {
        EXPECT_EQ(match_notification_command(c.name), c.command) << '"' << c.name << '"';
    }
}

TEST(InvokeHandler, DeclinesOtherNamesUnanswered) {
    auto app = notification_tests::build_test_app();
    for (std::string name : {"notification_post ", "Notification_status", "open_url"}) {
        auto test = notification_tests::make_call(app.handle(), name);
        EXPECT_FALSE(invoke_handler(std::move(test.call))) << name;
        // Returning false is not enough: a declined call must also leave its resolver unused, so
        // the count stays 0.
        EXPECT_EQ(*test.sends, 0) << name;
    }
}

}  // namespace
}  // namespace tovin_desktop::notifications
