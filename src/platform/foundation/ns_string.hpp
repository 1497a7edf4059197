#pragma once
// NSString: an immutable text held as its UTF-8 bytes with an explicit length, so an embedded
// NUL is kept.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/objc/runtime.hpp"

namespace platform::foundation {

inline constexpr unsigned NSASCIIStringEncoding = 1;
inline constexpr unsigned NSUTF8StringEncoding = 4;

class NSString : public objc::Object {
  public:
    static objc::Class objc_class();

    // alloc + initWithBytes:length:encoding: (retained). Encodings: UTF-8 (4) and ASCII (1).
    // nullptr when the bytes are not valid in that encoding, or for another encoding, as macOS
    // answers nil.
    static NSString* initWithBytes(const void* bytes, std::size_t length, unsigned encoding);

    // The bytes followed by a NUL. Valid as long as the string lives. An embedded NUL ends the
    // text for C readers; `lengthOfBytesUsingEncoding` gives the full count.
    const char* UTF8String() const noexcept { return bytes_.c_str(); }
    // The byte count in UTF-8 (4); in ASCII (1) the same count when every byte is ASCII; 0 when
    // the text has no form in the encoding.
    std::size_t lengthOfBytesUsingEncoding(unsigned encoding) const noexcept;
    // true for another NSString with the same bytes.
    bool isEqual(objc::id other) const noexcept;
    // As NSString's boolValue: after leading blanks, an optional sign and zeros, "Y", "y", "T",
    // "t" or a digit 1-9 means true.
    bool boolValue() const noexcept;

    std::string_view view() const noexcept { return bytes_; }

    // Prefer the factories; these exist for objc_alloc and the factories themselves.
    NSString() : Object(objc_class()) {}
    explicit NSString(std::string bytes) : Object(objc_class()), bytes_(std::move(bytes)) {}

  private:
    std::string bytes_;
};

// An NSString of UTF-8 text (retained); nullptr when `utf8` is not valid UTF-8.
NSString* make_ns_string(std::string_view utf8);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes) noexcept;
// `bytes` with every byte that starts no valid UTF-8 sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace platform::foundation
