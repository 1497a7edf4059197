/*
 * Holds a number as a kind plus one of two fields: booleans and integers use integer_, reals use
 * real_. The accessors therefore look at the kind first and convert where needed.
 */
#include "platform/foundation/ns_number.hpp"

#include "platform/objc/builtin_class.hpp"

namespace platform::foundation {

objc::Class NSNumber::objc_class() {
    static objc::Class cls =
        objc::define_builtin_class<NSNumber>("NSNumber", objc::nsobject_class());
    return cls;
}

NSNumber* NSNumber::numberWithBool(bool value) {
    auto* number = new NSNumber();
    number->kind_ = Kind::Boolean;
    number->integer_ = value ? 1 : 0;
    return number;
}

NSNumber* NSNumber::numberWithLongLong(std::int64_t value) {
    auto* number = new NSNumber();
    number->kind_ = Kind::Integer;
    number->integer_ = value;
    return number;
}

NSNumber* NSNumber::numberWithDouble(double value) {
    auto* number = new NSNumber();
    number->kind_ = Kind::Real;
    number->real_ = value;
    return number;
}

bool NSNumber::boolValue() const noexcept {
    return kind_ == Kind::Real ? real_ != 0 : integer_ != 0;
}

std::int64_t NSNumber::longLongValue() const noexcept {
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return kind_ == Kind::Real ? static_cast<std::int64_t>(real_) : integer_;
}

double NSNumber::doubleValue() const noexcept {
    return kind_ == Kind::Real ? real_ : static_cast<double>(integer_);
}

bool NSNumber::isEqual(objc::id other) const noexcept {
    if (other == this)
        return true;
    if (!objc::object_isKindOfClass(other, objc_class()))
        return false;
    const auto* number = static_cast<const NSNumber*>(other);
    // Compared as integers because a double cannot tell 9007199254740993 from 9007199254740992. A
    // boolean true equals the integer 1 here, and below the integer 1 equals the real 1.0.
    if (kind_ != Kind::Real && number->kind_ != Kind::Real)
        return integer_ == number->integer_;
    return doubleValue() == number->doubleValue();
}

}  // namespace platform::foundation
