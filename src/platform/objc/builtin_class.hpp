#pragma once
// How the stand-in modules declare their built-in classes: a C++ type deriving from Object,
// registered under its Objective-C name with a `dealloc` that deletes the C++ object.

#include <string_view>

#include "platform/objc/runtime.hpp"

namespace platform::objc {

// The root class. Its `init` answers self; its `dealloc` frees a run-time instance.
Class nsobject_class();

using Construct = id (*)();

// Registers a built-in class (or answers the one already registered under that name).
// `construct` makes a default instance for objc_alloc; nullptr when the class has none.
Class define_builtin_class(std::string_view name, Class superclass, IMP dealloc,
                           Construct construct);

template <class T>
void delete_builtin_instance(id self, SEL) {
    delete static_cast<T*>(self);
}

template <class T>
id construct_builtin_instance() {
    return new T();
}

template <class T>
Class define_builtin_class(std::string_view name, Class superclass) {
    Construct construct = nullptr;
    if constexpr (std::is_default_constructible_v<T>)
        construct = &construct_builtin_instance<T>;
    return define_builtin_class(name, superclass,
                                reinterpret_cast<IMP>(&delete_builtin_instance<T>), construct);
}

}  // namespace platform::objc
