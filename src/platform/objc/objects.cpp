// Instances: allocation, reference counts, the root class and kind-of tests.

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "platform/objc/class_record.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::objc {
namespace {

// Run-time classes without an init of their own inherit this one through the superclass search.
id nsobject_init(id self, SEL) {
    return self;
}

// Frees a raw instance made by objc_alloc. Built-in classes have deallocs of their own that
// delete their C++ object and never chain here.
void nsobject_dealloc(id self, SEL) {
    // The object was built by placement new in calloc memory, so it is destroyed explicitly and
    // then freed; delete would not match. References kept in instance variables are not released
    // here.
    self->~Object();
    std::free(self);
}

}  // namespace

Class nsobject_class() {
    // The initialiser runs once, even with several threads calling. Nothing it calls may call
    // nsobject_class again, since re-entering a static's initialisation is undefined.
    static Class cls = [] {
        Class c = define_builtin_class("NSObject", nullptr,
                                       reinterpret_cast<IMP>(&nsobject_dealloc), nullptr);
        class_addMethod(c, sel_init(), reinterpret_cast<IMP>(&nsobject_init), "@@:");
        class_addProtocol(c, objc_getProtocol("NSObject"));
        return c;
    }();
    return cls;
}

id objc_alloc(Class cls) {
    if (cls == nullptr)
        return nullptr;
    const Class root = nsobject_class();  // before the lock: its first call registers it
    std::size_t size = 0;
    {
        std::shared_lock lock(class_table().mutex);
        if (!cls->registered)
            return nullptr;
        if (cls->builtin && cls != root) {
            return cls->construct == nullptr ? nullptr : cls->construct();
        }
        // The size is copied out so that the allocation happens after the lock is released.
        size = cls->instance_size;
    }
    // Zeroed memory makes instance variables start as zero or nil; the constructor below only
    // writes the header at the front.
    void* memory = std::calloc(1, size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return new (memory) Object(cls);
}

Class object_getClass(id object) {
    return object == nullptr ? nullptr : object->isa;
}

bool object_isKindOfClass(id object, Class cls) {
    return object != nullptr && class_isSubclassOfClass(object->isa, cls);
}

id objc_retain(id object) {
    // Relaxed order is enough because the caller already holds a reference that keeps the object
    // alive.
    if (object != nullptr)
        object->retain_count.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void objc_release(id object) {
    if (object == nullptr)
        return;
    // fetch_sub answers the count before the decrement: from 2, two releases see 2 and 1, and only
    // the second sends dealloc. The acquire-release order makes writes by other threads before
    // their releases visible to dealloc.
    if (object->retain_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        msg_send<void>(object, sel_dealloc());
    }
}

std::uint32_t objc_retainCount(id object) {
    return object == nullptr ? 0 : object->retain_count.load(std::memory_order_relaxed);
}

void unrecognized_selector(id receiver, SEL sel) {
    // Names are string views without a guaranteed terminating NUL, so each is printed with an
    // explicit length.
    std::fprintf(stderr, "-[%.*s %.*s]: unrecognized selector sent to instance %p\n",
                 static_cast<int>(class_getName(object_getClass(receiver)).size()),
                 class_getName(object_getClass(receiver)).data(),
                 static_cast<int>(sel_getName(sel).size()), sel_getName(sel).data(),
                 static_cast<void*>(receiver));
    std::abort();
}

}  // namespace platform::objc
