/*
 * Runs a dbus-daemon and a python-dbusmock notification server as child processes and talks to
 * them over a connection of its own. The order in start() is fixed: the address the daemon prints
 * is needed by both the mock and the connection, and success is reported only once the mock owns
 * the notification name. Tests can then read the Notify calls the mock logged and make it emit a
 * click. GVariant values are reference counted, so the code here releases each child value it
 * takes out of a reply.
 */
#include "private_bus.hpp"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace notification_tests {

namespace {

constexpr const char* kMockPath = "/org/freedesktop/Notifications";
// The mock's own control methods, such as GetCalls and EmitSignal, are on this interface, on the
// same object that receives the notifications.
constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";

// Reads single bytes so that nothing after the line end is taken from the pipe. It blocks until a
// line end, the end of the stream or an error; if no byte came before that, the answer is "".
std::string read_line(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

// The kill comes first because the wait would otherwise last as long as the child runs. An empty
// optional, for a child never started or already ended, is left alone.
void end_child(std::optional<platform::Child>& child) {
    if (child) {
        (void)child->kill();
        (void)child->wait();
        child.reset();
    }
}

bool name_has_owner(GDBusConnection* connection, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    // A failed call counts as "no owner yet", so the loop in start() simply asks again.
    if (reply == nullptr) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

std::string string_of(GVariant* boxed) {
    GVariant* value = g_variant_get_variant(boxed);
    // The characters belong to `value`, so they are copied into a string before it is released. A
    // value of another type gives "".
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)
                           ? g_variant_get_string(value, nullptr)
                           : "";
    g_variant_unref(value);
    return text;
}

}  // namespace

std::expected<std::unique_ptr<PrivateSessionBus>, std::string> PrivateSessionBus::start() {
    // Owned from the start, so each early return below runs the destructor, which ends whatever
    // had been started by then.
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus);

    platform::Command daemon;
    daemon.program = "/usr/bin/dbus-daemon";
    // --print-address=1 writes the address to stdout, which is the pipe read below. --nofork keeps
    // the daemon as a direct child, so killing that child ends the bus.
    daemon.args = {"--session", "--nofork", "--nopidfile", "--print-address=1"};
    auto started = platform::spawn(daemon, platform::Stdio::Null, platform::Stdio::Pipe,
                                   platform::Stdio::Inherit);
    if (!started) {
        return std::unexpected("dbus-daemon: " + started.error().text());
    }
    bus->daemon_.emplace(std::move(*started));
    bus->address_ = read_line(bus->daemon_->stdout_pipe->get());
    // An empty line means that the daemon closed its output, usually by ending, before it had an
    // address.
    if (bus->address_.empty()) {
        return std::unexpected(std::string("dbus-daemon printed no address"));
    }

    platform::Command mock;
    mock.program = "/usr/bin/python3";
    mock.args = {"-m",         "dbusmock",
                 "--template", "notification_daemon",
                 "-p",         R"({"capabilities": "actions body body-markup"})"};
    // Without this address the mock would look for the caller's own session bus instead of the
    // private one.
    mock.env = {{"DBUS_SESSION_BUS_ADDRESS", bus->address_}};
    auto mock_started = platform::spawn(mock, platform::Stdio::Null, platform::Stdio::Null,
                                        platform::Stdio::Inherit);
    if (!mock_started) {
        return std::unexpected("dbusmock: " + mock_started.error().text());
    }
    bus->mock_.emplace(std::move(*mock_started));

    GError* error = nullptr;
    // The first flag makes this side perform the client handshake. The second registers the
    // connection with the bus, which is needed before it can call other names there.
    bus->connection_ = g_dbus_connection_new_for_address_sync(
        bus->address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus->connection_ == nullptr) {
        // The message is copied before the error that holds it is freed.
        std::string text = error ? error->message : "no connection";
        g_clear_error(&error);
        return std::unexpected("private bus: " + text);
    }
    // The mock needs time to load and claim its name. 200 rounds with 50 ms of sleep allow about
    // 10 s, plus the time of the calls.
    for (int i = 0; i < 200; ++i) {
        if (name_has_owner(bus->connection_, "org.freedesktop.Notifications")) {
            return bus;
        }
        // A mock that has already ended will never take the name, so its exit status is reported
        // at once.
        if (auto ended = bus->mock_->try_wait(); ended && *ended) {
            return std::unexpected("dbusmock ended: " + (*ended)->text());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::unexpected(std::string("dbusmock did not take org.freedesktop.Notifications"));
}

PrivateSessionBus::~PrivateSessionBus() {
    // The connection is closed while the daemon still runs; then the mock ends, and last the bus
    // it was attached to.
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    end_child(mock_);
    end_child(daemon_);
}

std::vector<NotifyCall> PrivateSessionBus::notify_calls() {
    std::vector<NotifyCall> calls;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.Notifications", kMockPath, kMockInterface, "GetCalls",
        nullptr, G_VARIANT_TYPE("(a(tsav))"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // A failed call looks the same to the caller as a server that has received nothing.
    if (reply == nullptr) {
        return calls;
    }
    GVariant* list = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
        GVariant* entry = g_variant_get_child_value(list, i);
        const char* method = nullptr;
        GVariant* args = nullptr;
        // The time is skipped. "&s" lends a pointer into `entry`, valid only until that is
        // released, while "@av" hands over a reference that is released below.
        g_variant_get(entry, "(t&s@av)", nullptr, &method, &args);
        // Notify takes eight arguments. Checking the count first keeps the fixed array below
        // within the list.
        if (std::string_view(method) == "Notify" && g_variant_n_children(args) == 8) {
            NotifyCall call;
            GVariant* boxed[8];
            for (gsize k = 0; k < 8; ++k) {
                boxed[k] = g_variant_get_child_value(args, k);
            }
            call.app_name = string_of(boxed[0]);
            // The replaced id is a 32-bit number, for which string_of() would answer "".
            GVariant* replaces = g_variant_get_variant(boxed[1]);
            call.replaces_id = g_variant_get_uint32(replaces);
            g_variant_unref(replaces);
            call.summary = string_of(boxed[3]);
            call.body = string_of(boxed[4]);
            GVariant* actions = g_variant_get_variant(boxed[5]);
            // Keys and labels are appended in turn as they arrive, so one action adds two strings.
            for (gsize k = 0; k < g_variant_n_children(actions); ++k) {
                GVariant* action = g_variant_get_child_value(actions, k);
                call.actions.emplace_back(g_variant_get_string(action, nullptr));
                g_variant_unref(action);
            }
            g_variant_unref(actions);
            for (GVariant* value : boxed) {
                g_variant_unref(value);
            }
            calls.push_back(std::move(call));
        }
        g_variant_unref(args);
        g_variant_unref(entry);
    }
    g_variant_unref(list);
    g_variant_unref(reply);
    return calls;
}

void PrivateSessionBus::emit_action_invoked(std::uint32_t id, const std::string& action) {
    GVariantBuilder args;
    // Each argument is wrapped in a variant of its own, since EmitSignal takes a list of mixed
    // types.
    g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
    g_variant_builder_add(&args, "v", g_variant_new_uint32(id));
    g_variant_builder_add(&args, "v", g_variant_new_string(action.c_str()));
    // The call names the interface, the signal and its signature, then passes the values. "us" has
    // to match the number and the string added above, in that order.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.Notifications", kMockPath, kMockInterface, "EmitSignal",
        g_variant_new("(sssav)", "org.freedesktop.Notifications", "ActionInvoked", "us", &args),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // A failed call is not reported here; a test notices it when the click has no effect.
    if (reply != nullptr) {
        g_variant_unref(reply);
    }
}

}  // namespace notification_tests
