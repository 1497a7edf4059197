/*
 * Routes a page command to its handler by name. The name is first turned into an enum value; the
 * switch then either spawns a coroutine and returns at once, or runs a synchronous handler and
 * passes its result to the resolver. The boolean says only whether the name was recognised: a
 * command that is rejected still returns true.
 */
#include "notifications/dispatcher.hpp"

#include <utility>

#include "framework/async/runtime.hpp"
#include "notifications/async_commands.hpp"
#include "notifications/set_preference.hpp"
#include "notifications/take_target.hpp"

namespace tovin_desktop::notifications {

std::optional<NotificationCommand> match_notification_command(std::string_view name) noexcept {
    std::string_view candidate;
    NotificationCommand command;
    // The five names differ in length, so the length alone picks the one candidate. Any 20-byte
    // name selects "notification_request" and then passes or fails the comparison below. A new
    // command whose length is already used would need a second comparison in that case.
    switch (name.size()) {
        case 17:
            candidate = "notification_post";
            command = NotificationCommand::Post;
            break;
        case 19:
            candidate = "notification_status";
            command = NotificationCommand::Status;
            break;
        case 20:
            candidate = "notification_request";
            command = NotificationCommand::Request;
            break;
        case 24:
            candidate = "notification_take_target";
            command = NotificationCommand::TakeTarget;
            break;
        case 27:
            candidate = "notification_set_preference";
            command = NotificationCommand::SetPreference;
            break;
        default:
            return std::nullopt;
    }
    if (name != candidate) {
        return std::nullopt;
    }
    return command;
}

bool invoke_handler(framework::Invoke&& call) {
    const auto command = match_notification_command(call.command);
    if (!command) {
        // The parameter is only a reference, so the move into a local is what destroys the call
        // here and not later in the caller.
        framework::Invoke declined = std::move(call);
        return false;
    }
    switch (*command) {
        case NotificationCommand::Post:
            (void)framework::async::spawn_command_task(notification_post(std::move(call)));
            return true;
        case NotificationCommand::Status: {
            // Only the resolver travels on, by value, into the coroutine; the rest of the call is
            // destroyed when this case returns. Post takes the whole call instead, because it
            // reads its arguments inside the coroutine.
            framework::Invoke rest = std::move(call);
            (void)framework::async::spawn_command_task(
                notification_status(std::move(rest.resolver)));
            return true;
        }
        case NotificationCommand::Request: {
            framework::Invoke rest = std::move(call);
            (void)framework::async::spawn_command_task(
                notification_request(std::move(rest.resolver)));
            return true;
        }
        case NotificationCommand::TakeTarget: {
            auto answer = notification_take_target(call);
            if (answer) {
                call.resolver.resolve(*answer);
            } else {
                call.resolver.reject_text(answer.error());
            }
            return true;
        }
        case NotificationCommand::SetPreference: {
            // The handler only borrows the call, so the resolver is still here to answer. Success
            // carries no value and is sent as null.
            auto answer = notification_set_preference(call);
            if (answer) {
                call.resolver.resolve(nullptr);
            } else {
                call.resolver.reject_text(answer.error());
            }
            return true;
        }
    }
    return false;
}

}  // namespace tovin_desktop::notifications
