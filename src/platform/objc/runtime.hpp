#pragma once
// A small in-process Objective-C run time: just enough to declare a class at run time (methods
// with type encodings, protocols, instance variables), allocate instances, count references and
// send messages. Built-in classes (NSObject, NSString, UNUserNotificationCenter, ...) are C++
// types deriving from `Object`; run-time classes derive from "NSObject" and get raw, zeroed
// instances whose layout is described by their instance variables.
//
// All functions are safe to call from any thread. The class table is guarded by one
// reader/writer lock; reference counts are atomic.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace platform::objc {

struct ClassRecord;
struct SelectorRecord;
struct IvarRecord;
struct Protocol;

using Class = ClassRecord*;
using SEL = const SelectorRecord*;
using Ivar = const IvarRecord*;
using IMP = void (*)();

// The header of every object. The reference count starts at 1 (the creator's reference).
struct Object {
    explicit Object(Class cls) noexcept : isa(cls) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Class isa;
    std::atomic<std::uint32_t> retain_count{1};
};
using id = Object*;

// Selectors are interned: two calls with the same name give the same SEL.
SEL sel_registerName(std::string_view name);
std::string_view sel_getName(SEL sel);

// Classes by name: the built-in ones and every registered run-time class. nullptr when unknown
// (a class pair that is allocated but not yet registered is not found, as on macOS).
Class objc_getClass(std::string_view name);
std::string_view class_getName(Class cls);
Class class_getSuperclass(Class cls);
// Bytes of an instance, including the object header and every instance variable.
std::size_t class_getInstanceSize(Class cls);

// Starts a new class under `superclass`. nullptr when the name is taken (also by a class pair
// not yet registered), when the name is empty, or when `superclass` is a built-in class other
// than NSObject (those have C++ instances that cannot be extended). `extra_bytes` is accepted and
// ignored, as the class objects themselves carry no indexed storage here.
Class objc_allocateClassPair(Class superclass, std::string_view name, std::size_t extra_bytes);
// Makes the class known by name and usable for objc_alloc. Instance variables are fixed from now.
void objc_registerClassPair(Class cls);
// Removes a class pair created by objc_allocateClassPair (registered or not) that has no live
// instances and no subclasses. Built-in classes are never disposed.
void objc_disposeClassPair(Class cls);

// Adds an instance method. false when this class itself already has a method for `sel` (a method
// inherited from a superclass is overridden, as on macOS). The type encoding is stored as given.
bool class_addMethod(Class cls, SEL sel, IMP imp, std::string_view types);
// The implementation `cls` answers for `sel`, searching its superclasses; nullptr when none has
// one (macOS would answer its forwarding trampoline; callers here test for nullptr instead).
IMP class_getMethodImplementation(Class cls, SEL sel);
// The type encoding stored with the method that `cls` answers for `sel`; empty when none.
std::string_view class_getMethodTypeEncoding(Class cls, SEL sel);
bool class_respondsToSelector(Class cls, SEL sel);

// Known protocols: "NSObject" and "UNUserNotificationCenterDelegate"; nullptr for others.
Protocol* objc_getProtocol(std::string_view name);
std::string_view protocol_getName(Protocol* protocol);
// false when the class already adopts the protocol itself.
bool class_addProtocol(Class cls, Protocol* protocol);
// true when `cls` or one of its superclasses adopts the protocol.
bool class_conformsToProtocol(Class cls, Protocol* protocol);

// Adds an instance variable at the next offset aligned to 2^log2_alignment. Only allowed on a
// class pair that is not yet registered; false then, or when the name is taken in the class or
// its superclasses, or for a zero size.
bool class_addIvar(Class cls, std::string_view name, std::size_t size, std::uint8_t log2_alignment,
                   std::string_view types);
// Searches the class and its superclasses; nullptr when not found.
Ivar class_getInstanceVariable(Class cls, std::string_view name);
std::ptrdiff_t ivar_getOffset(Ivar ivar);
std::string_view ivar_getName(Ivar ivar);
std::string_view ivar_getTypeEncoding(Ivar ivar);

// A new instance with reference count 1. Run-time classes get zeroed memory of their instance
// size; built-in classes get a default-constructed C++ object, or nullptr when they cannot be
// made that way. nullptr also for a class pair that is not registered.
id objc_alloc(Class cls);
Class object_getClass(id object);
// true when the object's class is `cls` or a subclass of it. false for nil.
bool object_isKindOfClass(id object, Class cls);
bool class_isSubclassOfClass(Class cls, Class ancestor);

// Reference counting. Both accept nil. When the count reaches zero, `dealloc` is sent through the
// class's method table; NSObject's dealloc frees the memory of a run-time instance.
id objc_retain(id object);
void objc_release(id object);
// The current count, for tests and diagnostics.
std::uint32_t objc_retainCount(id object);

// Ends the process with "unrecognized selector" when `receiver`'s class has no method for
// `sel`. Used by the message send below.
[[noreturn]] void unrecognized_selector(id receiver, SEL sel);

// A message send, typed at the call site like a cast of objc_msgSend on macOS:
//   msg_send<id>(object, sel_registerName("init"));
// A send to nil does nothing and answers a value-initialised R.
template <class R, class... A>
R msg_send(id receiver, SEL sel, A... args) {
    if (receiver == nullptr) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    IMP imp = class_getMethodImplementation(object_getClass(receiver), sel);
    if (imp == nullptr)
        unrecognized_selector(receiver, sel);
    return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(receiver, sel, args...);
}

struct objc_super {
    id receiver;
    Class super_class;  // the class where the method search starts
};

// A send to `super->receiver` whose method search starts at `super->super_class`.
template <class R, class... A>
R objc_msgSendSuper(const objc_super* super, SEL sel, A... args) {
    if (super == nullptr || super->receiver == nullptr) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    IMP imp = class_getMethodImplementation(super->super_class, sel);
    if (imp == nullptr)
        unrecognized_selector(super->receiver, sel);
    return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(super->receiver, sel, args...);
}

// Convenience for the two selectors everything uses.
SEL sel_init();
SEL sel_dealloc();

}  // namespace platform::objc
