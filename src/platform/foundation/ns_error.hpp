#pragma once
// NSError: here only what callers read, the localized description.

#include <string_view>

#include "platform/foundation/ns_string.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::foundation {

class NSError : public objc::Object {
  public:
    static objc::Class objc_class();

    // A new error (retained) whose description is `description` (UTF-8; invalid bytes are
    // replaced by U+FFFD so the error always has a text).
    static NSError* withDescription(std::string_view description);

    // The description (retained); never nullptr.
    NSString* localizedDescription() const;

    NSError() : Object(objc_class()) {}
    ~NSError();

  private:
    NSString* description_ = nullptr;  // owned
};

}  // namespace platform::foundation
