/*
 * Talks to the desktop's notification service through GDBus on one thread with its own
 * GMainContext. run() starts that thread at first use and queues work on it; from there
 * probe_server() and notify() open the bus connection when needed and make asynchronous calls,
 * whose answers return on the same thread. The connection, the service's current owner and its
 * known capabilities belong to that thread and carry no lock. A lost connection is replaced at the
 * next use. Destruction cancels calls in flight, ends the loop and joins the thread, which first
 * lets outstanding callbacks run.
 */
#include "platform/user_notifications/dbus_notification_backend.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/user_notifications/gobject_ptr.hpp"

namespace platform::un {
namespace {

constexpr const char* kServiceName = "org.freedesktop.Notifications";
constexpr const char* kServicePath = "/org/freedesktop/Notifications";
constexpr const char* kServiceInterface = "org.freedesktop.Notifications";

using Reply = std::function<void(GVariant* reply, GError* error)>;

// Strips the "GDBus.Error:" prefix with the remote error's name from the message in place, leaving
// the text the server sent.
std::string error_message(GError* error) {
    if (error == nullptr)
        return "unknown error";
    g_dbus_error_strip_remote_error(error);
    return error->message != nullptr ? error->message : "unknown error";
}

class DbusNotificationBackend final : public NotificationBackend {
  public:
    explicit DbusNotificationBackend(DbusBackendOptions options)
        : options_(std::move(options)),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)),
          cancellable_(g_cancellable_new()) {}

    // Must run on a thread other than the backend's own, since a thread cannot join itself. If
    // run() was never called there is no thread, and only the loop and context are released.
    ~DbusNotificationBackend() override {
        {
            std::lock_guard lock(start_mutex_);
            if (thread_.joinable()) {
                // Cancelled first, so that a blocking connect or a call in flight gives up instead
                // of holding up the join.
                g_cancellable_cancel(cancellable_.get());
                g_main_loop_quit(loop_);
                // A quit that arrives before the loop runs would be lost; wake it as work too.
                queue([this] { g_main_loop_quit(loop_); });
            }
        }
        // Joined outside the lock: work still finishing on the thread may call run(), which takes
        // start_mutex_, and would then wait for us while we wait for it.
        if (thread_.joinable())
            thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    void run(std::function<void()> work) override {
        start_once();
        queue(std::move(work));
    }

    // Stored without a lock, so it has to be called before the first run().
    void set_signals(NotificationSignals signals) override { signals_ = std::move(signals); }

    void probe_server(std::function<void(std::expected<void, std::string>)> done) override {
        auto connection = ensure_connection();
        if (!connection) {
            done(std::unexpected(connection.error()));
            return;
        }
        // Only whether an answer comes matters; its four strings are ignored. The call does not
        // forbid auto-start, so the bus may launch an installed server to answer it.
        call("GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
             [done = std::move(done)](GVariant*, GError* error) {
                 if (error != nullptr) {
                     done(std::unexpected(error_message(error)));
                 } else {
                     done({});
                 }
             });
    }

    void notify(const NotificationPayload& payload,
                std::function<void(std::expected<std::uint32_t, std::string>)> done) override {
        // Without a connection, done runs before notify() returns; otherwise it usually runs
        // later, from a reply. Both happen on the calling backend thread.
        auto connection = ensure_connection();
        if (!connection) {
            done(std::unexpected(connection.error()));
            return;
        }
        // Captures a copy of payload, because the caller's object may be gone when the
        // capabilities arrive.
        with_capabilities([this, payload, done = std::move(done)]() mutable {
            NotifyContext context{body_markup_.value_or(false), options_.app_icon,
                                  options_.desktop_entry};
            // A floating reference, which call() takes over whether or not the message can be
            // sent.
            GVariant* arguments =
                notify_arguments_variant(build_notify_arguments(payload, context));
            call("Notify", arguments, G_VARIANT_TYPE("(u)"),
                 [done = std::move(done)](GVariant* reply, GError* error) {
                     if (error != nullptr) {
                         done(std::unexpected(error_message(error)));
                         return;
                     }
                     guint32 id = 0;
                     g_variant_get(reply, "(u)", &id);
                     done(id);
                 });
        });
    }

  private:
    // Travels through GLib's callback pointer; on_reply() takes ownership and deletes it.
    struct PendingCall {
        DbusNotificationBackend* backend;
        Reply reply;
    };

    void start_once() {
        // run() may come from several threads at once; the lock lets just one of them start the
        // thread.
        std::lock_guard lock(start_mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { thread_main(); });
    }

    // Queues work onto the context (never runs it inline, so work keeps its order).
    void queue(std::function<void()> work) {
        GSource* source = g_idle_source_new();
        // Idle sources normally rank below other events. At default priority, work takes its turn
        // with D-Bus traffic instead of waiting for a quiet moment.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(work)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        // Work attached before the loop runs waits in the context. The source belongs to the
        // context from here on, and the function is deleted with it, run or not.
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    void thread_main() {
        // Linux takes at most 15 characters for a thread name and refuses a longer one.
        pthread_setname_np(pthread_self(), "tovin-dbus");
        // GDBus delivers replies and signals to the context that is the thread's default when the
        // call or subscription is made. Without this they would go to the global context, not to
        // this loop.
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        // Done before the waiting below: a capabilities reply that arrives late then finds no
        // connection, and the Notify it leads to ends at once with an error instead of starting
        // another call.
        disconnect();
        // Calls still in flight were cancelled; let their callbacks run and free what they hold.
        while (pending_calls_ > 0)
            g_main_context_iteration(context_, TRUE);
        // Takes whatever is ready, without blocking, until nothing is left, so work queued before
        // the quit still runs and frees its captures.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    // Blocks the backend's thread while it connects. The pointer returned is borrowed from
    // connection_ and holds until the next disconnect().
    std::expected<GDBusConnection*, std::string> ensure_connection() {
        if (connection_ && !g_dbus_connection_is_closed(connection_.get())) {
            return connection_.get();
        }
        // A closed connection is still held with its handlers; they must go before their ids are
        // overwritten below.
        disconnect();
        GError* raw_error = nullptr;
        gchar* address =
            g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable_.get(), &raw_error);
        GErrorPtr error(raw_error);
        if (address == nullptr)
            return std::unexpected(session_bus_error_text(error_message(raw_error)));
        raw_error = nullptr;
        // A private connection, not the process-wide one GLib shares. The message-bus flag makes
        // it register with the bus, which gives it the unique name it needs to be addressed.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable_.get(), &raw_error);
        g_free(address);
        error.reset(raw_error);
        if (connection == nullptr) {
            return std::unexpected(session_bus_error_text(error_message(raw_error)));
        }
        // With this set to TRUE, GLib would end the process when the bus goes away.
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        connection_.reset(connection);
        closed_handler_ = g_signal_connect(connection, "closed", G_CALLBACK(&on_closed), this);
        // No sender is given here, so on_signal() has to compare it with the owner that the name
        // watch below reports. Until on_appeared() has run, signals are ignored.
        signal_subscription_ = g_dbus_connection_signal_subscribe(
            connection, nullptr, kServiceInterface, nullptr, kServicePath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &on_signal, this, nullptr);
        name_watch_ =
            g_bus_watch_name_on_connection(connection, kServiceName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &on_appeared, &on_vanished, this, nullptr);
        return connection;
    }

    void disconnect() {
        if (!connection_)
            return;
        // The callbacks carry a plain pointer to this object, so they are removed while the
        // connection still exists. Each id is set to 0 as it is used, which keeps it from being
        // removed twice.
        if (name_watch_ != 0)
            g_bus_unwatch_name(std::exchange(name_watch_, 0));
        if (signal_subscription_ != 0) {
            g_dbus_connection_signal_unsubscribe(connection_.get(),
                                                 std::exchange(signal_subscription_, 0));
        }
        if (closed_handler_ != 0) {
            g_signal_handler_disconnect(connection_.get(), std::exchange(closed_handler_, 0));
        }
        connection_.reset();
        service_owner_.clear();
        // The next connection may find a different server, so the answer is asked for again.
        body_markup_.reset();
    }

    // Runs `next` once the server's capabilities are known for this connection (or could not be
    // read: then the body goes out as plain text, and they are asked again next time).
    void with_capabilities(std::function<void()> next) {
        if (body_markup_) {
            next();
            return;
        }
        call("GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
             [this, next = std::move(next)](GVariant* reply, GError* error) {
                 if (error == nullptr) {
                     bool markup = false;
                     GVariantIter* iter = nullptr;
                     g_variant_get(reply, "(as)", &iter);
                     const gchar* capability = nullptr;
                     // "&s" lends the string from the reply, so nothing is freed per item. A list
                     // of "body" and "body-markup" gives true, "body" alone false.
                     while (g_variant_iter_loop(iter, "&s", &capability)) {
                         if (g_strcmp0(capability, "body-markup") == 0)
                             markup = true;
                     }
                     g_variant_iter_free(iter);
                     // A reply that comes after disconnect() must not refill what it has just
                     // cleared.
                     if (connection_)
                         body_markup_ = markup;
                 }
                 next();
             });
    }

    // One asynchronous call to the notification service; `reply` gets the answer or the error.
    // `parameters` is a floating GVariant or nullptr.
    void call(const char* method, GVariant* parameters, const GVariantType* reply_type,
              Reply reply) {
        // Here reply runs before call() returns, and the unused floating arguments are sunk and
        // released, since no message will take them.
        if (!connection_) {
            if (parameters != nullptr)
                g_variant_unref(g_variant_ref_sink(parameters));
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "connection closed");
            reply(nullptr, error);
            g_error_free(error);
            return;
        }
        // Counted up for each call started and down in on_reply(); thread_main() does not finish
        // before it is back at 0.
        ++pending_calls_;
        // GLib checks the answer against reply_type and reports a mismatch as an error, so the
        // reply functions can unpack it without a check of their own.
        g_dbus_connection_call(connection_.get(), kServiceName, kServicePath, kServiceInterface,
                               method, parameters, reply_type, G_DBUS_CALL_FLAGS_NONE,
                               options_.call_timeout_ms, cancellable_.get(), &on_reply,
                               new PendingCall{this, std::move(reply)});
    }

    // GLib calls this once for each call, cancelled ones included, which is what lets the count
    // reach 0.
    static void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
        GError* raw_error = nullptr;
        GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
        GErrorPtr error(raw_error);
        --pending->backend->pending_calls_;
        pending->reply(reply.get(), error.get());
    }

    static void on_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                          const gchar* signal, GVariant* parameters, gpointer data) {
        auto* self = static_cast<DbusNotificationBackend*>(data);
        // Anyone on the bus may emit a signal under this interface; only the service counts.
        if (sender == nullptr || self->service_owner_.empty() || self->service_owner_ != sender) {
            return;
        }
        // The type is checked first because g_variant_get() requires a matching format. The action
        // text is borrowed from parameters and ends with this callback.
        if (g_strcmp0(signal, "ActionInvoked") == 0 &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
            guint32 id = 0;
            const gchar* action = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &action);
            if (self->signals_.action_invoked)
                self->signals_.action_invoked(id, action);
        } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
                   g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            guint32 id = 0;
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            if (self->signals_.closed)
                self->signals_.closed(id, reason);
        }
    }

    static void on_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
        static_cast<DbusNotificationBackend*>(data)->service_owner_ = owner != nullptr ? owner : "";
    }

    static void on_vanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<DbusNotificationBackend*>(data);
        self->service_owner_.clear();
        // Another server may take the name with other capabilities.
        self->body_markup_.reset();
    }

    static void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
        // Made again at the next use; GLib drops the subscriptions with the connection.
        auto* self = static_cast<DbusNotificationBackend*>(data);
        // connection_ is left in place; ensure_connection() sees that it is closed and cleans up
        // before it connects again.
        self->service_owner_.clear();
        self->body_markup_.reset();
    }

    DbusBackendOptions options_;
    GMainContext* context_;
    GMainLoop* loop_;
    // Never reset: once cancelled, later calls made with it fail too, so it serves shutdown only.
    GObjectPtr<GCancellable> cancellable_;
    // Guards the start of thread_ against concurrent run() calls and the destructor.
    std::mutex start_mutex_;
    std::thread thread_;

    // Only on the backend's thread:
    NotificationSignals signals_;
    GObjectPtr<GDBusConnection> connection_;
    gulong closed_handler_ = 0;
    guint signal_subscription_ = 0;
    guint name_watch_ = 0;
    // The unique name of the service's present owner, empty while none is known.
    std::string service_owner_;
    // Empty means not known yet, which is different from false: empty makes the next notification
    // ask, false does not.
    std::optional<bool> body_markup_;
    int pending_calls_ = 0;
};

}  // namespace

std::string session_bus_error_text(std::string_view detail) {
    return "无法连接到 D-Bus 会话总线：" + std::string(detail);
}

// Starts nothing: the thread comes with the first run(), the connection with the first probe or
// notification.
std::unique_ptr<NotificationBackend> make_dbus_notification_backend(DbusBackendOptions options) {
    return std::make_unique<DbusNotificationBackend>(std::move(options));
}

}  // namespace platform::un
