/*
 * Resolves references against a base URL and checks the resulting serialisation or the error kind.
 * Each table row has its base parsed first, then passed by pointer to expect_case along with the
 * reference and its outcome. The second test passes no base and expects its inputs to fail. How
 * much of the base survives depends on its scheme, on whether its path is opaque and on how the
 * reference begins.
 */
#include <gtest/gtest.h>

#include "expect_url.hpp"

namespace {

using url::ParseErrorKind;

// The expected member carries the reference to resolve as well as its outcome; the base must parse
// on its own.
struct RelativeCase {
    std::string_view base;
    UrlCase expected;
};

TEST(Relative, ReferencesResolveAgainstTheirBase) {
    const RelativeCase cases[] = {
        // The reference resolution examples of RFC 3986, as the URL Standard reads them.
        {"http://a/b/c/d;p?q", {"g", "http://a/b/c/g"}},
        {"http://a/b/c/d;p?q", {"./g", "http://a/b/c/g"}},
        {"http://a/b/c/d;p?q", {"g/", "http://a/b/c/g/"}},
        {"http://a/b/c/d;p?q", {"/g", "http://a/g"}},
        {"http://a/b/c/d;p?q", {"//g", "http://g/"}},
        {"http://a/b/c/d;p?q", {"?y", "http://a/b/c/d;p?y"}},
        {"http://a/b/c/d;p?q", {"#s", "http://a/b/c/d;p?q#s"}},
        {"http://a/b/c/d;p?q", {"g?y#s", "http://a/b/c/g?y#s"}},
        {"http://a/b/c/d;p?q", {"", "http://a/b/c/d;p?q"}},
        {"http://a/b/c/d;p?q", {".", "http://a/b/c/"}},
        {"http://a/b/c/d;p?q", {"..", "http://a/b/"}},
        {"http://a/b/c/d;p?q", {"../..", "http://a/"}},
        {"http://a/b/c/d;p?q", {"../../../g", "http://a/g"}},
        {"http://a/b/c/d;p?q", {"/./g", "http://a/g"}},
        {"http://a/b/c/d;p?q", {"g.", "http://a/b/c/g."}},
        {"http://a/b/c/d;p?q", {"..g", "http://a/b/c/..g"}},
        {"http://a/b/c/d;p?q", {"g;x=1/../y", "http://a/b/c/y"}},
        {"http://a/b/c/d;p?q", {"\\g", "http://a/g"}},
        {"http://a/b/c/d;p?q", {"\\\\g\\h", "http://g/h"}},
        {"http://a/b/c/d;p?q", {"http:g", "http://a/b/c/g"}},
        {"http://a/b/c/d;p?q", {"http:/g", "http://a/g"}},
        {"http://a/b/c/d;p?q", {"https:g", "https://g/"}},
        {"http://u:p@a:81/b", {"c", "http://u:p@a:81/c"}},
        {"http://u:p@a:81/b", {"//h/c", "http://h/c"}},
        {"https://example.com/dir/file", {"sc:x", "sc:x"}},
        // Non-special bases: backslash is an ordinary code point.
        {"sc://h/a/b", {"c", "sc://h/a/c"}},
        {"sc://h/a/b", {"\\c", "sc://h/a/\\c"}},
        {"sc://h/a/b", {"//x/y", "sc://x/y"}},
        {"sc://h/a/b", {"../..", "sc://h/"}},
        {"sc:/a/b", {"../..", "sc:/"}},
        {"sc:/a/b", {"//h", "sc://h"}},
        // An opaque-path base takes a fragment only.
        {"mailto:a@b?q", {"#f", "mailto:a@b?q#f"}},
        {"sc:opaque", {"#", "sc:opaque#"}},
        {"mailto:a@b", {"x", "", ParseErrorKind::RelativeUrlWithCannotBeABaseBase}},
        {"mailto:a@b", {"?q", "", ParseErrorKind::RelativeUrlWithCannotBeABaseBase}},
        {"about:blank", {"g#s", "", ParseErrorKind::RelativeUrlWithCannotBeABaseBase}},
        // file: bases keep their host and drive letter.
        {"file:///C:/a/b", {"/x", "file:///C:/x"}},
        {"file:///C:/a/b", {"..\\..\\..\\x", "file:///C:/x"}},
        {"file:///C:/a/b", {"D|/x", "file:///D:/x"}},
        {"file:///C:/a/b", {"D:/x", "d:/x"}},  // "D:" is a scheme
        {"file:///C:/a/b", {"//h/x", "file://h/x"}},
        {"file:///C:/a/b", {"?q", "file:///C:/a/b?q"}},
        {"file:///C:/a/b", {"#f", "file:///C:/a/b#f"}},
        {"file:///C:x/a", {"/g", "file:///g"}},
        {"file://host/share/x", {"y", "file://host/share/y"}},
        {"file://host/share/x", {"/y", "file://host/y"}},
        {"file:///home/u/f", {"file:g", "file:///home/u/g"}},
        {"file:///home/u/f", {"", "file:///home/u/f"}},
        {"http://a/b", {"file:x", "file:///x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base \"" << c.base << "\"");
        const auto base = url::parse(c.base);
        // Stops on a base that fails to parse, since the next line dereferences it.
        ASSERT_TRUE(base) << describe(base);
        expect_case(c.expected, &*base);
    }
}

TEST(Relative, WithoutABaseFails) {
    for (const std::string_view input : {"g", "/g", "//g", "?q", "#f", "1http://h/", ":x"}) {
        expect_case({input, "", ParseErrorKind::RelativeUrlWithoutBase});
    }
}

}  // namespace
