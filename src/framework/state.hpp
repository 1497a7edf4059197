// Typed managed state: one value per type, owned by the application.
#pragma once

#include <concepts>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "framework/fatal.hpp"

namespace framework {

// A managed state type names itself for the fatal messages, e.g.
//   static constexpr std::string_view state_name = "tovin_desktop::Gateway";
template <class T>
concept ManagedState = requires {
    { T::state_name } -> std::convertible_to<std::string_view>;
};

// The registry of managed state. Registration happens before the loop runs;
// look-ups may come from any thread and hold the registry lock only while they
// find the value, never while the caller uses it.
class StateRegistry {
  public:
    // A second registration of the same type is a programming error (fatal).
    template <ManagedState T, class... Args>
    void manage(Args&&... args) {
        std::shared_ptr<void> value = std::make_shared<T>(std::forward<Args>(args)...);
        std::lock_guard lock(mutex_);
        if (!values_.try_emplace(std::type_index(typeid(T)), std::move(value)).second) {
            fatal(std::string("state managed twice for ").append(T::state_name));
        }
    }

    template <ManagedState T>
    T* try_get() const {
        std::lock_guard lock(mutex_);
        auto it = values_.find(std::type_index(typeid(T)));
        return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    template <ManagedState T>
    T& get() const {
        if (T* value = try_get<T>()) {
            return *value;
        }
        fatal(std::string("state() called before manage() for ").append(T::state_name));
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace framework
