#pragma once
// An owning reference to an object: releases it when it goes. Adopts a +1 reference (what every
// stand-in method returns) by default; `retain_object` takes a new reference on a borrowed one.

#include <utility>

#include "platform/objc/runtime.hpp"

namespace platform::objc {

template <class T>
class Retained {
  public:
    Retained() = default;
    // Takes over a reference the caller already owns (a +1 result).
    explicit Retained(T* owned) noexcept : object_(owned) {}
    Retained(const Retained& other) noexcept : object_(other.object_) { objc_retain(as_id()); }
    Retained(Retained&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Retained& operator=(Retained other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Retained() { objc_release(as_id()); }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Gives up ownership without releasing: the caller now owns the reference.
    [[nodiscard]] T* release() noexcept { return std::exchange(object_, nullptr); }
    void reset(T* owned = nullptr) noexcept { Retained(owned).swap_with(*this); }

  private:
    void swap_with(Retained& other) noexcept { std::swap(object_, other.object_); }
    id as_id() const noexcept { return static_cast<id>(static_cast<Object*>(object_)); }

    T* object_ = nullptr;
};

// Adopts a +1 reference.
template <class T>
Retained<T> adopt(T* owned) noexcept {
    return Retained<T>(owned);
}

// Takes an extra reference on a borrowed object.
template <class T>
Retained<T> retain_object(T* borrowed) noexcept {
    objc_retain(static_cast<Object*>(borrowed));
    return Retained<T>(borrowed);
}

// Takes an extra reference on a borrowed object and hands it out as a +1 result, the way
// every stand-in getter answers.
template <class T>
T* retained(T* borrowed) noexcept {
    objc_retain(static_cast<Object*>(borrowed));
    return borrowed;
}

}  // namespace platform::objc
