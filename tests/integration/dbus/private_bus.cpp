/*
 * Runs a private session bus and, on request, dbusmock's notification daemon as child processes,
 * and talks to both over its own GDBus connection. The constructor waits for the address the bus
 * prints, exports it in DBUS_SESSION_BUS_ADDRESS so that code in this process finds the bus, and
 * then connects. start_notification_daemon must have succeeded before calls_of or mock_emit, since
 * both go through call_mock to the mock's control interface. Failures throw std::runtime_error.
 * The variable belongs to the whole process, so only one PrivateBus should exist at a time.
 */
#include "private_bus.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace dbus_test {
namespace {

// Serves both as the bus name that the mock owns and as the interface of its signals.
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// fork + exec with stdin from /dev/null; stdout to `out_fd` when given, else /dev/null.
pid_t spawn(const std::vector<std::string>& argv, int out_fd = -1, bool quiet = false) {
    // The pointers borrow from argv, which stays alive through the fork, and execv needs the list
    // to end in a null pointer.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork failed");
    // dup2 clears close-on-exec on the copy, so the pipe's write end survives as the child's
    // stdout while the original closes. If exec fails, _exit ends the child without running the
    // parent's exit handlers or flushing its copied buffers.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(out_fd >= 0 ? out_fd : null, 1);
        if (quiet)
            ::dup2(null, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // A failed exec is not reported here; the callers notice it when the address or the bus name
    // does not appear in time.
    return pid;
}

}  // namespace

// Stops the child held so far, which would otherwise run on with nobody to reap it, and leaves the
// source with -1 so that only one object owns the process.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    stop();
    pid_ = std::exchange(other.pid_, -1);
    return *this;
}

void ChildProcess::stop() {
    // Makes a second stop harmless. It also keeps 0 and negative numbers from kill, which would
    // signal whole groups of processes.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // Up to 100 polls 20 ms apart give the child about 2 s to end by itself before SIGKILL. Each
    // waitpid also reaps it, so no zombie is left.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

PrivateBus::PrivateBus() {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of children started later.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe failed");
    // The parent closes its own write end right after this, so if the daemon dies early the read
    // below sees the end of the stream.
    daemon_ = ChildProcess(
        spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"},
              fds[1], /*quiet=*/true));
    ::close(fds[1]);
    // The address is the daemon's first line; give it five seconds.
    std::string line;
    pollfd poll_fd{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos) {
        // Recomputed in each round, so output that trickles in cannot stretch the five seconds.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // The address may arrive in pieces, hence the loop until a line feed is seen.
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (line.find('\n') == std::string::npos)
        fail("dbus-daemon printed no address");
    address_ = line.substr(0, line.find('\n'));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);

    GError* error = nullptr;
    // A connection of its own instead of GLib's shared session bus, which could still be tied to
    // an earlier test's address. The message bus flag makes GDBus register with the daemon and
    // receive a unique name.
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
        std::string text = error->message;
        g_error_free(error);
        fail("cannot connect to the private bus: " + text);
    }
}

// Takes things down in the reverse order of their start: the mock and the connection go while the
// bus they use is still running.
PrivateBus::~PrivateBus() {
    mock_.stop();
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    daemon_.stop();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void PrivateBus::start_notification_daemon(std::string_view capabilities) {
    // "actions body" becomes {"capabilities": "actions body"}. The text is inserted without
    // escaping, so it must contain no quotes or backslashes.
    const std::string parameters =
        std::string(R"({"capabilities": ")") + std::string(capabilities) + "\"}";
    // dbusmock lives in the system's Python, not in whatever python3 is first on PATH.
    mock_ = ChildProcess(spawn({"/usr/bin/python3", "-m", "dbusmock", "--template",
                                "notification_daemon", "-p", parameters}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // The process starts well before it is usable, so its bus name is polled for. A failed
        // query leaves owned at FALSE and is simply tried again.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", kName), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (owned)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail("the notification daemon mock did not take its name");
}

// Consumes floating parameters, as GDBus does, and returns a reply that the caller must unref.
GVariant* PrivateBus::call_mock(const char* method, GVariant* parameters) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kName, kPath, "org.freedesktop.DBus.Mock", method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
        std::string text = error->message;
        g_error_free(error);
        fail(std::string(method) + " failed: " + text);
    }
    return reply;
}

// The caller owns one reference to each returned tuple and must release it. The result is in the
// order of the mock's log and empty when the method was not called.
std::vector<GVariant*> PrivateBus::calls_of(std::string_view method) {
    GVariant* reply = call_mock("GetCalls", nullptr);
    std::vector<GVariant*> calls;
    GVariant* list = g_variant_get_child_value(reply, 0);  // a(tsav)
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
        GVariant* call = g_variant_get_child_value(list, i);
        const gchar* name = nullptr;
        g_variant_get_child(call, 1, "&s", &name);
        if (method == name) {
            // Unbox the av into a plain tuple for easy reading.
            GVariant* boxed = g_variant_get_child_value(call, 2);
            GVariantBuilder tuple;
            // The mock logs each argument wrapped in a variant: [<uint32 1>, <'a'>] becomes (1,
            // 'a'), so tests can read a child by its plain type.
            g_variant_builder_init(&tuple, G_VARIANT_TYPE_TUPLE);
            for (gsize k = 0; k < g_variant_n_children(boxed); ++k) {
                GVariant* value = g_variant_get_child_value(boxed, k);
                g_variant_builder_add_value(&tuple, g_variant_get_variant(value));
                g_variant_unref(value);
            }
            // A finished builder yields a floating reference; sinking it makes it a real one that
            // the caller can unref.
            calls.push_back(g_variant_ref_sink(g_variant_builder_end(&tuple)));
            g_variant_unref(boxed);
        }
        g_variant_unref(call);
    }
    g_variant_unref(list);
    g_variant_unref(reply);
    return calls;
}

void PrivateBus::mock_emit(std::string_view name, std::string_view signature,
                           GVariant* args_tuple) {
    // The mock wants the arguments boxed, so (1, 'default') is sent as [<uint32 1>, <'default'>]
    // together with the signature "us", from which it restores the types.
    GVariantBuilder boxed;
    g_variant_builder_init(&boxed, G_VARIANT_TYPE("av"));
    // Sinking lets callers pass a fresh g_variant_new result without keeping a reference
    // themselves.
    GVariant* owned = g_variant_ref_sink(args_tuple);
    for (gsize i = 0; i < g_variant_n_children(owned); ++i) {
        GVariant* child = g_variant_get_child_value(owned, i);
        g_variant_builder_add(&boxed, "v", child);
        g_variant_unref(child);
    }
    g_variant_unref(owned);
    // The signal then leaves from the mock's connection, the one that owns the service name, so
    // receivers see it as genuine.
    g_variant_unref(
        call_mock("EmitSignal", g_variant_new("(sssav)", kName, std::string(name).c_str(),
                                              std::string(signature).c_str(), &boxed)));
}

// Sends from this object's own connection, which does not own the service name. Path, interface
// and signal name equal the real ones, so only the sender differs.
void PrivateBus::emit_as_impostor(std::string_view name, GVariant* args_tuple) {
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, std::string(name).c_str(),
                                  args_tuple, nullptr);
    // Emitting only queues the message; the flush sends it before the test starts to wait for an
    // effect.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

}  // namespace dbus_test
