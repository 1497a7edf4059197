/*
 * Keeps key and object pairs in a vector and finds them by linear search with objects_equal. The
 * initializer fills the vector and nothing changes it afterwards; each stored pointer holds a
 * reference that the destructor gives back.
 */
#include "platform/foundation/ns_dictionary.hpp"

#include "platform/foundation/ns_number.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/objc/builtin_class.hpp"

namespace platform::foundation {

// The class of `a` picks the comparison, and isEqual then checks the class of `b`, so the string
// "1" never equals the number 1.
bool objects_equal(objc::id a, objc::id b) noexcept {
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (objc::object_isKindOfClass(a, NSString::objc_class())) {
        return static_cast<const NSString*>(a)->isEqual(b);
    }
    if (objc::object_isKindOfClass(a, NSNumber::objc_class())) {
        return static_cast<const NSNumber*>(a)->isEqual(b);
    }
    return false;
}

objc::Class NSDictionary::objc_class() {
    static objc::Class cls =
        objc::define_builtin_class<NSDictionary>("NSDictionary", objc::nsobject_class());
    return cls;
}

NSDictionary* NSDictionary::initWithObjects_forKeys_count(objc::id const* objects,
                                                          objc::id const* keys, std::size_t count) {
    auto* dictionary = new NSDictionary();
    for (std::size_t i = 0; i < count; ++i) {
        objc::id key = keys[i];
        objc::id object = objects[i];
        if (key == nullptr || object == nullptr)
            continue;
        // The new object is retained before an old one is released, so passing the same object
        // twice under one key cannot destroy it in between.
        objc::objc_retain(object);
        bool replaced = false;
        for (auto& entry : dictionary->entries_) {
            if (objects_equal(entry.first, key)) {
                objc::objc_release(entry.second);
                // The first key object stays: keys "k", "k" with objects A, B leave one entry, the
                // first "k" with B.
                entry.second = object;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            dictionary->entries_.emplace_back(objc::objc_retain(key), object);
    }
    return dictionary;
}

objc::id NSDictionary::objectForKey(objc::id key) const {
    for (const auto& [entry_key, object] : entries_) {
        if (objects_equal(entry_key, key))
            return objc::objc_retain(object);
    }
    return nullptr;
}

NSDictionary::~NSDictionary() {
    for (auto& [key, object] : entries_) {
        objc::objc_release(object);
        objc::objc_release(key);
    }
}

}  // namespace platform::foundation
