// Class pairs, methods, protocols and instance variables.

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>

#include "platform/objc/class_record.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::objc {
namespace {

// The address of each element is the protocol's identity: class_addProtocol and
// class_conformsToProtocol compare pointers, so these entries must stay in place.
std::array<Protocol, 2> known_protocols = {{{"NSObject"}, {"UNUserNotificationCenterDelegate"}}};

// Rounds up to the next multiple of alignment, which must not be zero: 20 with alignment 8 gives
// 27 / 8 * 8 = 24, while 24 stays 24.
std::size_t align_up(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Both need the table lock held (shared at least).
const MethodRecord* find_method_locked(Class cls, SEL sel) {
    // The search runs from the class towards the root, so the nearest definition wins and a
    // subclass method overrides an inherited one.
    for (Class c = cls; c != nullptr; c = c->superclass) {
        if (auto it = c->methods.find(sel); it != c->methods.end())
            return &it->second;
    }
    return nullptr;
}

// Records are held through unique_ptr, so a returned pointer stays valid when the vector grows; it
// ends with the class.
const IvarRecord* find_ivar_locked(Class cls, std::string_view name) {
    for (Class c = cls; c != nullptr; c = c->superclass) {
        for (const auto& ivar : c->ivars) {
            if (ivar->name == name)
                return ivar.get();
        }
    }
    return nullptr;
}

}  // namespace

// The table is never deleted, so objects released by static destructors at exit can still find
// their dealloc.
ClassTable& class_table() {
    static ClassTable* table = new ClassTable();  // lives as long as the process
    return *table;
}

// Runs inside ensure_builtin_classes, so it must not call that function itself: re-entering the
// same call_once would deadlock. The first definition of a name wins; a later call gets the
// existing record and its other arguments are ignored.
Class define_builtin_class(std::string_view name, Class superclass, IMP dealloc,
                           Construct construct) {
    ClassTable& table = class_table();
    std::unique_lock lock(table.mutex);
    auto& slot = table.classes[std::string(name)];
    if (slot)
        return slot.get();
    slot = std::make_unique<ClassRecord>();
    slot->name = std::string(name);
    slot->superclass = superclass;
    slot->builtin = true;
    slot->registered = true;
    slot->construct = construct;
    // Without a dealloc of its own, the class answers with the one found in its superclasses.
    if (dealloc != nullptr)
        slot->methods[sel_dealloc()] = MethodRecord{dealloc, "v@:"};
    return slot.get();
}

Class objc_getClass(std::string_view name) {
    ensure_builtin_classes();
    ClassTable& table = class_table();
    std::shared_lock lock(table.mutex);
    auto it = table.classes.find(std::string(name));
    // A pair that is allocated but not registered has a record in the table, yet must stay hidden
    // from look-ups.
    if (it == table.classes.end() || !it->second->registered)
        return nullptr;
    return it->second.get();
}

// The view points into the class record, so it must not be used after objc_disposeClassPair. The
// name is set when the record is made and not changed afterwards, so no lock is taken.
std::string_view class_getName(Class cls) {
    if (cls == nullptr)
        return "nil";
    return cls->name;
}

Class class_getSuperclass(Class cls) {
    if (cls == nullptr)
        return nullptr;
    std::shared_lock lock(class_table().mutex);
    return cls->superclass;
}

std::size_t class_getInstanceSize(Class cls) {
    if (cls == nullptr)
        return 0;
    // The lock is needed because class_addIvar may be growing the size on another thread.
    std::shared_lock lock(class_table().mutex);
    return cls->instance_size;
}

Class objc_allocateClassPair(Class superclass, std::string_view name, std::size_t) {
    // Built-in names must be taken first; otherwise a run-time class could claim one, and
    // define_builtin_class would later answer that record instead.
    ensure_builtin_classes();
    if (name.empty() || superclass == nullptr)
        return nullptr;
    // Built-in classes other than the root have C++ instances that cannot grow ivars.
    if (superclass->builtin && superclass != nsobject_class())
        return nullptr;
    ClassTable& table = class_table();
    std::unique_lock lock(table.mutex);
    // Requiring a registered superclass means its instance variables are already fixed, so the
    // instance size copied below cannot become outdated.
    if (!superclass->registered)
        return nullptr;
    // Inserts an empty slot only when the name is free, leaving an existing class untouched; the
    // record is filled in under the same lock.
    auto [it, inserted] = table.classes.try_emplace(std::string(name));
    if (!inserted)
        return nullptr;
    it->second = std::make_unique<ClassRecord>();
    ClassRecord& record = *it->second;
    record.name = std::string(name);
    record.superclass = superclass;
    // New instance variables are laid out after the inherited ones, so inherited offsets also hold
    // in subclass instances.
    record.instance_size = superclass->instance_size;
    return &record;
}

void objc_registerClassPair(Class cls) {
    if (cls == nullptr)
        return;
    // From here on objc_getClass finds the class, objc_alloc accepts it and class_addIvar refuses
    // it. Methods and protocols can still be added.
    std::unique_lock lock(class_table().mutex);
    cls->registered = true;
}

void objc_disposeClassPair(Class cls) {
    if (cls == nullptr || cls->builtin)
        return;
    ClassTable& table = class_table();
    std::unique_lock lock(table.mutex);
    // Subclasses keep a plain pointer to this record, so erasing it would leave them dangling.
    // Unregistered subclasses count too.
    for (const auto& [name, record] : table.classes) {
        if (record->superclass == cls)
            return;  // still has a subclass
    }
    // Destroys the record with its methods and instance variables, so every Class and Ivar handle
    // to it becomes invalid and the name is free again. Live instances are not checked for; the
    // caller must have released them.
    table.classes.erase(cls->name);
}

bool class_addMethod(Class cls, SEL sel, IMP imp, std::string_view types) {
    if (cls == nullptr || sel == nullptr || imp == nullptr)
        return false;
    std::unique_lock lock(class_table().mutex);
    // try_emplace keeps an existing method and answers false. Only this class's own table is
    // consulted, so an inherited method does not block the addition.
    return cls->methods.try_emplace(sel, MethodRecord{imp, std::string(types)}).second;
}

// The pointer is copied out and the lock dropped before the caller invokes it, so a method body
// can itself send messages or change classes.
IMP class_getMethodImplementation(Class cls, SEL sel) {
    if (cls == nullptr || sel == nullptr)
        return nullptr;
    std::shared_lock lock(class_table().mutex);
    const MethodRecord* method = find_method_locked(cls, sel);
    return method == nullptr ? nullptr : method->imp;
}

std::string_view class_getMethodTypeEncoding(Class cls, SEL sel) {
    if (cls == nullptr || sel == nullptr)
        return {};
    std::shared_lock lock(class_table().mutex);
    const MethodRecord* method = find_method_locked(cls, sel);
    // The record is never removed while its class lives, so the view stays valid.
    return method == nullptr ? std::string_view() : std::string_view(method->types);
}

bool class_respondsToSelector(Class cls, SEL sel) {
    return class_getMethodImplementation(cls, sel) != nullptr;
}

Protocol* objc_getProtocol(std::string_view name) {
    for (Protocol& protocol : known_protocols) {
        if (protocol.name == name)
            return &protocol;
    }
    return nullptr;
}

std::string_view protocol_getName(Protocol* protocol) {
    return protocol == nullptr ? std::string_view() : protocol->name;
}

bool class_addProtocol(Class cls, Protocol* protocol) {
    if (cls == nullptr || protocol == nullptr)
        return false;
    std::unique_lock lock(class_table().mutex);
    // Only the class's own list is checked, so a protocol adopted by a superclass can be added
    // again here, whereas class_conformsToProtocol walks the whole chain.
    if (std::ranges::find(cls->protocols, protocol) != cls->protocols.end())
        return false;
    cls->protocols.push_back(protocol);
    return true;
}

bool class_conformsToProtocol(Class cls, Protocol* protocol) {
    if (cls == nullptr || protocol == nullptr)
        return false;
    std::shared_lock lock(class_table().mutex);
    for (Class c = cls; c != nullptr; c = c->superclass) {
        if (std::ranges::find(c->protocols, protocol) != c->protocols.end())
            return true;
    }
    return false;
}

bool class_addIvar(Class cls, std::string_view name, std::size_t size, std::uint8_t log2_alignment,
                   std::string_view types) {
    // The bound on log2_alignment keeps the shift below in range; the largest accepted alignment
    // is 2^15 = 32768 bytes.
    if (cls == nullptr || name.empty() || size == 0 || log2_alignment >= 16)
        return false;
    std::unique_lock lock(class_table().mutex);
    // Growing a registered class would disagree with the size of existing instances and with sizes
    // already copied into subclasses.
    if (cls->registered || cls->builtin || find_ivar_locked(cls, name) != nullptr)
        return false;
    const std::size_t alignment = std::size_t{1} << log2_alignment;
    auto ivar = std::make_unique<IvarRecord>();
    ivar->name = std::string(name);
    // With an instance size of 16, a 1-byte variable lands at offset 16 and makes the size 17; an
    // 8-byte one with log2_alignment 3 then goes to offset 24 and makes it 32.
    ivar->offset = static_cast<std::ptrdiff_t>(align_up(cls->instance_size, alignment));
    ivar->size = size;
    ivar->types = std::string(types);
    cls->instance_size = static_cast<std::size_t>(ivar->offset) + size;
    cls->ivars.push_back(std::move(ivar));
    return true;
}

Ivar class_getInstanceVariable(Class cls, std::string_view name) {
    if (cls == nullptr)
        return nullptr;
    std::shared_lock lock(class_table().mutex);
    return find_ivar_locked(cls, name);
}

std::ptrdiff_t ivar_getOffset(Ivar ivar) {
    return ivar == nullptr ? 0 : ivar->offset;
}
std::string_view ivar_getName(Ivar ivar) {
    if (ivar == nullptr)
        return {};
    return ivar->name;
}
std::string_view ivar_getTypeEncoding(Ivar ivar) {
    if (ivar == nullptr)
        return {};
    return ivar->types;
}

// A class counts as a subclass of itself, because the walk starts at cls.
bool class_isSubclassOfClass(Class cls, Class ancestor) {
    if (cls == nullptr || ancestor == nullptr)
        return false;
    std::shared_lock lock(class_table().mutex);
    for (Class c = cls; c != nullptr; c = c->superclass) {
        if (c == ancestor)
            return true;
    }
    return false;
}

}  // namespace platform::objc
