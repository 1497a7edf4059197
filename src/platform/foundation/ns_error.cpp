/*
 * Wraps a text as an error object that owns its description string and hands out an extra
 * reference to it on request.
 */
#include "platform/foundation/ns_error.hpp"

#include <string>

#include "platform/objc/builtin_class.hpp"

namespace platform::foundation {

objc::Class NSError::objc_class() {
    static objc::Class cls = objc::define_builtin_class<NSError>("NSError", objc::nsobject_class());
    return cls;
}

NSError* NSError::withDescription(std::string_view description) {
    auto* error = new NSError();
    error->description_ = new NSString(replace_invalid_utf8(description));
    return error;
}

NSString* NSError::localizedDescription() const {
    // An error made by the plain constructor has no description, so a new empty string stands in.
    if (description_ == nullptr)
        return new NSString();
    objc::objc_retain(description_);
    return description_;
}

NSError::~NSError() {
    objc::objc_release(description_);
}

}  // namespace platform::foundation
