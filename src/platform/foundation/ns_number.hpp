#pragma once
// NSNumber: a boolean, an integer or a real, as user defaults hand them out.

#include <cstdint>

#include "platform/objc/runtime.hpp"

namespace platform::foundation {

class NSNumber : public objc::Object {
  public:
    enum class Kind { Boolean, Integer, Real };

    static objc::Class objc_class();

    // Each answers a new number (retained).
    static NSNumber* numberWithBool(bool value);
    static NSNumber* numberWithLongLong(std::int64_t value);
    static NSNumber* numberWithDouble(double value);

    Kind kind() const noexcept { return kind_; }
    // Non-zero is true.
    bool boolValue() const noexcept;
    std::int64_t longLongValue() const noexcept;
    double doubleValue() const noexcept;
    // true for another NSNumber with the same numeric value.
    bool isEqual(objc::id other) const noexcept;

    NSNumber() : Object(objc_class()) {}

  private:
    Kind kind_ = Kind::Integer;
    std::int64_t integer_ = 0;
    double real_ = 0;
};

}  // namespace platform::foundation
