/*
 * Checks the string class at its edges: which bytes it accepts, what it reports about them, and
 * how it compares and converts. Strings hold UTF-8 with an explicit length, so NUL bytes count as
 * content, and invalid input gives a null object instead of a repaired one. The dictionary test at
 * the end builds on string equality for its keys and also checks reference counts.
 */
#include "platform/foundation/ns_string.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_number.hpp"
#include "platform/objc/retained.hpp"

namespace foundation = platform::foundation;
namespace objc = platform::objc;
using objc::Retained;

namespace {

// Wraps the new object so that its reference is released with the handle. The handle is empty when
// the bytes are refused.
Retained<foundation::NSString> utf8(std::string_view bytes) {
    return Retained(foundation::NSString::initWithBytes(bytes.data(), bytes.size(),
                                                        foundation::NSUTF8StringEncoding));
}

TEST(NSString, ValidUtf8IsKeptByteForByte) {
    const std::string_view cases[] = {
        "",
        "plain",
        std::string_view("a\0b", 3),  // an embedded NUL is kept
        "请从 Tovin.app 启动",
        "\xF0\x9F\x94\x94",  // U+1F514, four bytes
        "\xF4\x8F\xBF\xBF",  // U+10FFFF, the last code point
    };
    for (std::string_view text : cases) {
        auto string = utf8(text);
        ASSERT_TRUE(string) << text;
        EXPECT_EQ(string->view(), text);
        EXPECT_EQ(string->lengthOfBytesUsingEncoding(foundation::NSUTF8StringEncoding),
                  text.size());
        // memcmp covers the full length, where a C string comparison would stop at the embedded
        // NUL. The next check wants a terminator behind the last byte, even for the empty string.
        EXPECT_EQ(std::memcmp(string->UTF8String(), text.data(), text.size()), 0);
        EXPECT_EQ(string->UTF8String()[text.size()], '\0');
    }
}

TEST(NSString, InvalidUtf8IsRefused) {
    const std::string_view cases[] = {
        "\xC3",              // truncated
        "\x80",              // lone continuation byte
        "\xC0\xAF",          // overlong "/"
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // UTF-16 surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
        "ok\xE4\xBD",  // cut in the middle of a character
    };
    for (std::string_view text : cases) {
        // The bytes are not valid text, so PrintToString escapes them for the failure message.
        EXPECT_FALSE(utf8(text)) << testing::PrintToString(std::string(text));
        EXPECT_FALSE(foundation::make_ns_string(text)) << testing::PrintToString(std::string(text));
    }
    // Repair is a separate function: each of the two bad bytes becomes U+FFFD, which is EF BF BD
    // in UTF-8.
    EXPECT_EQ(foundation::replace_invalid_utf8("a\xFF"
                                               "b\xC3"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(NSString, LengthInOtherEncodings) {
    auto ascii = utf8("abc");
    auto chinese = utf8("通知");
    EXPECT_EQ(ascii->lengthOfBytesUsingEncoding(foundation::NSASCIIStringEncoding), 3u);
    // Two characters of three bytes each make 6. An answer of 0 means that the text does not fit
    // the encoding or that the encoding is unknown, like 99 here.
    EXPECT_EQ(chinese->lengthOfBytesUsingEncoding(foundation::NSUTF8StringEncoding), 6u);
    EXPECT_EQ(chinese->lengthOfBytesUsingEncoding(foundation::NSASCIIStringEncoding), 0u);
    EXPECT_EQ(chinese->lengthOfBytesUsingEncoding(99), 0u);
    EXPECT_FALSE(Retained(foundation::NSString::initWithBytes("abc", 3, 99)));
}

TEST(NSString, EqualityComparesBytes) {
    auto a = utf8(std::string_view("x\0y", 3));
    auto b = utf8(std::string_view("x\0y", 3));
    auto c = utf8(std::string_view("x\0z", 3));
    Retained<foundation::NSNumber> number(foundation::NSNumber::numberWithBool(true));
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(c.get()));  // differs only after the NUL
    EXPECT_FALSE(a->isEqual(number.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
}

// Letters count by the first one, in either case: Y or T is true. For numbers, leading spaces, a
// sign and zeros are passed over, and a digit from 1 to 9 must follow. So "007" is true and "-0"
// is false.
TEST(NSString, BoolValueReadsLikeFoundation) {
    const std::pair<std::string_view, bool> cases[] = {
        {"YES", true}, {"yes", true}, {"true", true}, {"T", true},      {"1", true},
        {"007", true}, {" +2", true}, {"NO", false},  {"false", false}, {"0", false},
        {"", false},   {"x", false},  {"-0", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(utf8(text)->boolValue(), expected) << text;
    }
}

TEST(NSDictionary, LooksUpStringKeysByValueAndRetainsEntries) {
    auto key = utf8("tovinTarget");
    auto value = utf8("{\"a\":1}");
    objc::id keys[] = {key.get()};
    objc::id objects[] = {value.get()};
    Retained<foundation::NSDictionary> dictionary(
        foundation::NSDictionary::initWithObjects_forKeys_count(objects, keys, 1));
    // One reference is held by the handle and one by the dictionary.
    EXPECT_EQ(objc::objc_retainCount(value.get()), 2u);

    // A different object with the same bytes, so the lookup has to compare by value and not by
    // address.
    auto same_key = utf8("tovinTarget");
    Retained<objc::Object> found(dictionary->objectForKey(same_key.get()));
    EXPECT_EQ(found.get(), value.get());
    EXPECT_FALSE(Retained<objc::Object>(dictionary->objectForKey(utf8("other").get())));
    // The lookup hands out a reference of its own. Both this one and the dictionary's must be gone
    // before the count can return to 1.
    found.reset();
    dictionary.reset();
    EXPECT_EQ(objc::objc_retainCount(value.get()), 1u);
}

}  // namespace
