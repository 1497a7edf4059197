// Ownership of GObjects and of signal connections.
#pragma once

#include <glib-object.h>

#include <utility>

namespace framework::gtk {

// Holds one strong reference to a GObject and drops it on destruction.
template <class T>
class GObjectPtr {
  public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) {}

    // Takes over a reference the caller already owns (a "transfer full" result).
    static GObjectPtr adopt(T* object) {
        GObjectPtr held;
        held.object_ = object;
        return held;
    }
    // Adds a reference of its own; sinks a floating one (a fresh widget).
    static GObjectPtr retain(T* object) {
        GObjectPtr held;
        if (object) {
            held.object_ = static_cast<T*>(g_object_ref_sink(object));
        }
        return held;
    }

    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() { reset(); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void reset() {
        if (T* object = std::exchange(object_, nullptr)) {
            g_object_unref(object);
        }
    }

  private:
    T* object_ = nullptr;
};

// One signal handler, disconnected when the connection goes. The instance
// must outlive the connection: declare the connection after the object's owner.
class SignalConnection {
  public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {}
    SignalConnection(SignalConnection&& other) noexcept
        : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            instance_ = std::exchange(other.instance_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() { disconnect(); }

    void disconnect() {
        if (instance_ && id_ && g_signal_handler_is_connected(instance_, id_)) {
            g_signal_handler_disconnect(instance_, id_);
        }
        instance_ = nullptr;
        id_ = 0;
    }

  private:
    gpointer instance_ = nullptr;
    gulong id_ = 0;
};

// g_signal_connect with the connection returned as its owner.
template <class Callback>
SignalConnection connect_signal(gpointer instance, const char* signal, Callback callback,
                                gpointer data) {
    return SignalConnection(instance,
                            g_signal_connect(instance, signal, G_CALLBACK(callback), data));
}

}  // namespace framework::gtk
