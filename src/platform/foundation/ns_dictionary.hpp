#pragma once
// NSDictionary: an immutable map of objects. Keys are compared with isEqual: for strings and
// numbers, by identity otherwise.

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/objc/runtime.hpp"

namespace platform::foundation {

class NSDictionary : public objc::Object {
  public:
    static objc::Class objc_class();

    // alloc + initWithObjects:forKeys:count: (retained). Keys and objects are retained by the
    // dictionary; nil entries are skipped; a later duplicate key replaces an earlier one.
    static NSDictionary* initWithObjects_forKeys_count(objc::id const* objects,
                                                       objc::id const* keys, std::size_t count);

    // The object under `key` (retained), or nullptr.
    objc::id objectForKey(objc::id key) const;
    std::size_t count() const noexcept { return entries_.size(); }

    NSDictionary() : Object(objc_class()) {}
    ~NSDictionary();

  private:
    std::vector<std::pair<objc::id, objc::id>> entries_;  // key, object; both owned
};

// isEqual: as the stand-in classes define it: strings and numbers by value, others by identity.
bool objects_equal(objc::id a, objc::id b) noexcept;

}  // namespace platform::foundation
