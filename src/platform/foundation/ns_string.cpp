/*
 * Checks, repairs and stores UTF-8 text for NSString. The factories let only bytes valid in the
 * named encoding through, whereas the constructor takes its bytes unchecked, so callers with
 * doubtful text run replace_invalid_utf8 first. Comparison and the boolean reading work directly
 * on the stored bytes.
 */
#include "platform/foundation/ns_string.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/objc/builtin_class.hpp"

namespace platform::foundation {
namespace {

bool is_ascii(std::string_view bytes) noexcept {
    // char may be signed, which would make bytes from 0x80 up negative and let them pass the test.
    return std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // The bounds test comes first, so a sequence cut off at the end counts as invalid instead of
    // being read past the end.
    auto continuation = [&](std::size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
    while (i < n) {
        // The lead byte fixes the length. 0x80 to 0xC1 and 0xF5 upward fall to the last branch:
        // continuation bytes, leads of overlong pairs, and leads beyond the Unicode range.
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1))
                return false;
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2))
                return false;
            const unsigned char second = at(i + 1);
            // E0 80 AF would spell "/" in three bytes; the smallest value that needs three is
            // U+0800, written E0 A0 80.
            if (lead == 0xE0 && second < 0xA0)
                return false;  // overlong
            if (lead == 0xED && second > 0x9F)
                return false;  // surrogate
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return false;
            const unsigned char second = at(i + 1);
            if (lead == 0xF0 && second < 0x90)
                return false;  // overlong
            if (lead == 0xF4 && second > 0x8F)
                return false;  // past U+10FFFF
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t taken = 0;
        // No proper prefix of a multi-byte character is valid by itself, so the shortest valid
        // length is exactly one character.
        for (std::size_t len = 1; len <= 4 && i + len <= bytes.size(); ++len) {
            if (is_valid_utf8(bytes.substr(i, len))) {
                taken = len;
                break;
            }
        }
        if (taken == 0) {
            // Only one byte is skipped, so a cut-off E2 82 yields two replacement characters, and
            // valid text right after a bad byte is kept.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, taken));
            i += taken;
        }
    }
    return out;
}

objc::Class NSString::objc_class() {
    static objc::Class cls =
        objc::define_builtin_class<NSString>("NSString", objc::nsobject_class());
    return cls;
}

NSString* NSString::initWithBytes(const void* bytes, std::size_t length, unsigned encoding) {
    // A null pointer is accepted with length 0 and gives an empty string.
    if (bytes == nullptr && length != 0)
        return nullptr;
    std::string_view text(static_cast<const char*>(bytes), length);
    switch (encoding) {
        case NSUTF8StringEncoding:
            if (!is_valid_utf8(text))
                return nullptr;
            break;
        case NSASCIIStringEncoding:
            if (!is_ascii(text))
                return nullptr;
            break;
        default:
            return nullptr;
    }
    return new NSString(std::string(text));
}

std::size_t NSString::lengthOfBytesUsingEncoding(unsigned encoding) const noexcept {
    switch (encoding) {
        case NSUTF8StringEncoding:
            return bytes_.size();
        case NSASCIIStringEncoding:
            return is_ascii(bytes_) ? bytes_.size() : 0;
        default:
            return 0;
    }
}

bool NSString::isEqual(objc::id other) const noexcept {
    if (other == this)
        return true;
    if (!objc::object_isKindOfClass(other, objc_class()))
        return false;
    // Bytes are compared without Unicode normalization: a precomposed "é" differs from "e" plus a
    // combining accent.
    return static_cast<const NSString*>(other)->bytes_ == bytes_;
}

bool NSString::boolValue() const noexcept {
    std::size_t i = 0;
    while (i < bytes_.size() && (bytes_[i] == ' ' || bytes_[i] == '\t' || bytes_[i] == '\n' ||
                                 bytes_[i] == '\r' || bytes_[i] == '\f' || bytes_[i] == '\v')) {
        ++i;
    }
    if (i < bytes_.size() && (bytes_[i] == '+' || bytes_[i] == '-'))
        ++i;
    while (i < bytes_.size() && bytes_[i] == '0')
        ++i;
    if (i == bytes_.size())
        return false;
    // The first character after blanks, sign and zeros decides: "-007" reaches 7 and is true,
    // "0.5" stops at the point and is false.
    const char c = bytes_[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

NSString* make_ns_string(std::string_view utf8) {
    return NSString::initWithBytes(utf8.data(), utf8.size(), NSUTF8StringEncoding);
}

}  // namespace platform::foundation
