/*
 * Checks path helpers that work purely on text, and the UTF-8 helpers beside them. join_path and
 * parent_path do not consult the file system, so ".." is kept as written. lossy_utf8 and
 * is_valid_utf8 are checked on the same bytes, since valid text must come through unchanged.
 */
#include "main/launcher/path_text.hpp"

#include <gtest/gtest.h>

namespace tovin_desktop {
namespace {

// An absolute piece replaces the base, and an empty piece still adds the slash, so "/home/me"
// becomes "/home/me/".
TEST(JoinPath, InsertsOneSlashUnlessBaseIsEmptyOrEndsInOne) {
    struct Case {
        std::string base, piece, joined;
    } cases[] = {
        {"/home/me", "tovin", "/home/me/tovin"},
        {"/home/me/", "tovin", "/home/me/tovin"},
        {"", "tovin", "tovin"},
        {"/", "tovin", "/tovin"},
        {"/home/me", "", "/home/me/"},
        {"/home/me", "/abs", "/abs"},
        {"a/b", "../.venv/bin/python", "a/b/../.venv/bin/python"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_path(c.base, c.piece), c.joined) << c.base << " + " << c.piece;
    }
}

// A bare name has the empty parent, while "/" and "" have none. A trailing slash does not count as
// a component, so "/a/b/" gives "/a".
TEST(ParentPath, DropsTheLastComponent) {
    struct Case {
        std::string path;
        std::optional<std::string> parent;
    } cases[] = {
        {"/a/b/c", "/a/b"}, {"/a", "/"},  {"/", std::nullopt}, {"", std::nullopt},
        {"a", ""},          {"a/b", "a"}, {"/a/b/", "/a"},     {"//a", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parent_path(c.path), c.parent) << c.path;
    }
}

TEST(LossyUtf8, ReplacesEachMaximalInvalidSequence) {
    // The literal after \xff is split because a hex escape would otherwise swallow the b. F4 90 80
    // 80 would lie above U+10FFFF, so each of its four bytes is replaced.
    struct Case {
        std::string bytes, text;
        bool valid;
    } cases[] = {
        {"plain", "plain", true},
        {"\xe4\xb8\xad", "\xe4\xb8\xad", true},
        {"a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b",
         false},
        // A truncated three-byte sequence is one replacement, not two.
        {"\xe4\xb8", "\xef\xbf\xbd", false},
        {"\xe4\xb8z", "\xef\xbf\xbdz", false},
        // Overlong forms and surrogates are invalid byte by byte.
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd", false},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", false},
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", false},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    }
}

}  // namespace
}  // namespace tovin_desktop
