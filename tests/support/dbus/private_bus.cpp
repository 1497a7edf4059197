#include "dbus/private_bus.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace test_support {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// The usual session configuration without <standard_session_servicedirs/> or
// any <servicedir>: nothing on the machine can be activated through this bus.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=@FOLDER@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::expected<std::string, std::string> make_folder() {
    const char* tmp = ::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tovin-bus-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::unexpected("cannot make a folder for the bus: " + pattern);
    }
    return pattern;
}

std::expected<std::string, std::string> write_config(const std::string& folder) {
    std::string text = kBusConfig;
    const std::string marker = "@FOLDER@";
    text.replace(text.find(marker), marker.size(), folder);
    const std::string path = folder + "/bus.conf";
    std::ofstream file(path);
    file << text;
    file.close();
    if (!file) {
        return std::unexpected("cannot write " + path);
    }
    return path;
}

// The daemon's first line, or "" when it ends or says nothing within `limit`.
std::string read_first_line(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return "";
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return "";
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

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
    if (reply == nullptr) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

std::string error_text(GError* error) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

}  // namespace

std::expected<std::unique_ptr<PrivateBus>, std::string> PrivateBus::start() {
    // Cleans up whatever was started when a later step fails.
    std::unique_ptr<PrivateBus> bus(new PrivateBus);

    auto folder = make_folder();
    if (!folder) {
        return std::unexpected(folder.error());
    }
    bus->folder_ = *folder;
    auto config = write_config(bus->folder_);
    if (!config) {
        return std::unexpected(config.error());
    }

    platform::Command daemon;
    daemon.program = "/usr/bin/dbus-daemon";
    daemon.args = {"--config-file=" + *config, "--nofork", "--nopidfile", "--print-address=1"};
    auto started = platform::spawn(daemon, platform::Stdio::Null, platform::Stdio::Pipe,
                                   platform::Stdio::Inherit);
    if (!started) {
        return std::unexpected("dbus-daemon: " + started.error().text());
    }
    bus->daemon_.emplace(std::move(*started));
    bus->address_ = read_first_line(bus->daemon_->stdout_pipe->get(), 10s);
    if (bus->address_.empty()) {
        return std::unexpected(std::string("dbus-daemon printed no address"));
    }

    GError* error = nullptr;
    bus->connection_ = g_dbus_connection_new_for_address_sync(
        bus->address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus->connection_ == nullptr) {
        return std::unexpected("cannot connect to the private bus: " + error_text(error));
    }

    if (const char* earlier = ::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        bus->earlier_address_ = earlier;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address_.c_str(), 1);
    bus->exported_ = true;
    return bus;
}

PrivateBus::~PrivateBus() {
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    end_child(mock_);
    end_child(daemon_);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    if (exported_) {
        if (earlier_address_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", earlier_address_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
}

std::expected<void, std::string> PrivateBus::start_notification_daemon(
    std::string_view capabilities) {
    platform::Command mock;
    // dbusmock lives in the system's Python, not in whatever python3 is first on PATH.
    mock.program = "/usr/bin/python3";
    mock.args = {"-m",         "dbusmock",
                 "--template", "notification_daemon",
                 "-p",         R"({"capabilities": ")" + std::string(capabilities) + "\"}"};
    mock.env = {{"DBUS_SESSION_BUS_ADDRESS", address_}};
    end_child(mock_);
    auto started = platform::spawn(mock, platform::Stdio::Null, platform::Stdio::Null,
                                   platform::Stdio::Inherit);
    if (!started) {
        return std::unexpected("dbusmock: " + started.error().text());
    }
    mock_.emplace(std::move(*started));

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (name_has_owner(connection_, kName)) {
            return {};
        }
        if (auto ended = mock_->try_wait(); ended && *ended) {
            return std::unexpected("dbusmock ended: " + (*ended)->text());
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::unexpected(std::string("dbusmock did not take ") + kName);
}

std::optional<GVariant*> PrivateBus::call_mock(const char* method, GVariant* parameters) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kName, kPath, "org.freedesktop.DBus.Mock", method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
        ADD_FAILURE() << "the notification daemon mock's " << method
                      << " failed: " << error_text(error);
        return std::nullopt;
    }
    return reply;
}

std::vector<GVariant*> PrivateBus::calls_of(std::string_view method) {
    std::vector<GVariant*> calls;
    auto reply = call_mock("GetCalls", nullptr);
    if (!reply) {
        return calls;
    }
    GVariant* list = g_variant_get_child_value(*reply, 0);  // a(tsav)
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
        GVariant* call = g_variant_get_child_value(list, i);
        const gchar* name = nullptr;
        g_variant_get_child(call, 1, "&s", &name);
        if (method == name) {
            // The log boxes every argument; a plain tuple reads and prints better.
            GVariant* boxed = g_variant_get_child_value(call, 2);
            GVariantBuilder tuple;
            g_variant_builder_init(&tuple, G_VARIANT_TYPE_TUPLE);
            for (gsize k = 0; k < g_variant_n_children(boxed); ++k) {
                GVariant* value = g_variant_get_child_value(boxed, k);
                g_variant_builder_add_value(&tuple, g_variant_get_variant(value));
                g_variant_unref(value);
            }
            calls.push_back(g_variant_ref_sink(g_variant_builder_end(&tuple)));
            g_variant_unref(boxed);
        }
        g_variant_unref(call);
    }
    g_variant_unref(list);
    g_variant_unref(*reply);
    return calls;
}

std::vector<NotifyCall> PrivateBus::notify_calls() {
    std::vector<NotifyCall> calls;
    for (GVariant* args : calls_of("Notify")) {
        if (g_variant_is_of_type(args, G_VARIANT_TYPE("(susssasa{sv}i)"))) {
            NotifyCall call;
            const gchar* app_name = nullptr;
            const gchar* summary = nullptr;
            const gchar* body = nullptr;
            GVariantIter* actions = nullptr;
            g_variant_get(args, "(&su&s&s&sasa{sv}i)", &app_name, &call.replaces_id, nullptr,
                          &summary, &body, &actions, nullptr, nullptr);
            call.app_name = app_name;
            call.summary = summary;
            call.body = body;
            const gchar* action = nullptr;
            while (g_variant_iter_next(actions, "&s", &action)) {
                call.actions.emplace_back(action);
            }
            g_variant_iter_free(actions);
            calls.push_back(std::move(call));
        } else {
            ADD_FAILURE() << "a Notify call of another signature: "
                          << g_variant_get_type_string(args);
        }
        g_variant_unref(args);
    }
    return calls;
}

void PrivateBus::mock_emit(std::string_view name, std::string_view signature,
                           GVariant* args_tuple) {
    GVariantBuilder boxed;
    g_variant_builder_init(&boxed, G_VARIANT_TYPE("av"));
    GVariant* owned = g_variant_ref_sink(args_tuple);
    for (gsize i = 0; i < g_variant_n_children(owned); ++i) {
        GVariant* child = g_variant_get_child_value(owned, i);
        g_variant_builder_add(&boxed, "v", child);
        g_variant_unref(child);
    }
    g_variant_unref(owned);
    auto reply = call_mock("EmitSignal", g_variant_new("(sssav)", kName, std::string(name).c_str(),
                                                       std::string(signature).c_str(), &boxed));
    if (reply) {
        g_variant_unref(*reply);
    }
}

void PrivateBus::emit_as_impostor(std::string_view name, GVariant* args_tuple) {
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, std::string(name).c_str(),
                                  args_tuple, nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

}  // namespace test_support
