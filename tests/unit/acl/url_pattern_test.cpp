#include "framework/acl/url_pattern.hpp"

#include <gtest/gtest.h>

#include "url/url.hpp"

namespace {

TEST(RemotePatternMatches, SameOriginAndPathGlob) {
    const struct {
        const char* pattern;
        const char* page;
        bool matches;
    } cases[] = {
        {"http://127.0.0.1:4310/*", "http://127.0.0.1:4310/", true},
        {"http://127.0.0.1:4310/*", "http://127.0.0.1:4310/a/b/c.html?q=1#f", true},
        {"http://127.0.0.1:4310/*", "http://127.0.0.1:4310", true},
        // Credentials do not change a page's origin.
        {"http://127.0.0.1:4310/*", "http://user:secret@127.0.0.1:4310/", true},
        {"http://127.0.0.1:4310/*", "http://127.0.0.1:4310@evil/", false},
        {"http://127.0.0.1:4310/*", "http://127.0.0.1.evil.com:4310/", false},
        {"http://127.0.0.1:4310/*", "http://127.0.0.1:43100/", false},
        {"http://127.0.0.1:4310/*", "http://127.0.0.1:431/", false},
        {"http://127.0.0.1:4310/*", "http://0x7f.0.0.1:4310/", true},  // the same IPv4 address
        {"http://127.0.0.1:4310/*", "ws://127.0.0.1:4310/", false},
        {"http://127.0.0.1:4310/*", "blob:http://127.0.0.1:4310/uuid", false},
        {"http://127.0.0.1:4310/*", "data:text/html,http://127.0.0.1:4310/", false},
        {"http://127.0.0.1:80/*", "http://127.0.0.1/", true},
        {"http://127.0.0.1/*", "http://127.0.0.1:80/x", true},
        {"HTTP://LocalHost:4310/*", "http://localhost:4310/x", true},
        {"http://[::1]:4310/*", "http://[0:0::1]:4310/", true},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/app/", true},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/app/x/y", true},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/app", false},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/application", false},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/APP/x", false},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/app/../admin", false},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/app/%2e%2e/admin", false},
        {"http://127.0.0.1:4310/app/*", "http://127.0.0.1:4310/admin?/app/", false},
        {"http://127.0.0.1:4310/", "http://127.0.0.1:4310/", true},
        {"http://127.0.0.1:4310/", "http://127.0.0.1:4310/x", false},
        {"not a pattern", "http://127.0.0.1:4310/", false},
        {"http://127.0.0.1:4310/*?x", "http://127.0.0.1:4310/?x", false},
        {"tovin://localhost/*", "tovin://localhost/index.html", false},
    };
    for (const auto& c : cases) {
        const auto page = url::parse(c.page);
        ASSERT_TRUE(page.has_value()) << c.page;
        EXPECT_EQ(framework::remote_pattern_matches(c.pattern, *page), c.matches)
            << c.pattern << " against " << c.page;
    }
}

TEST(PathGlobMatches, StarSpansAnyRunOfBytes) {
    const struct {
        const char* glob;
        const char* path;
        bool matches;
    } cases[] = {
        {"/*", "/", true},
        {"/*", "/a/b", true},
        {"/*", "", false},
        {"*", "", true},
        {"", "", true},
        {"", "/", false},
        {"/a", "/a", true},
        {"/a", "/a/", false},
        {"/a", "/A", false},
        {"/a*b", "/ab", true},
        {"/a*b", "/aXYb", true},
        {"/a*b", "/aXYbc", false},
        {"/a*b*c", "/abbbc", true},
        {"/a*b*c", "/acb", false},
        {"/**", "/x", true},
        {"*/x", "/a/b/x", true},
        {"*/x", "/a/b/xy", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framework::path_glob_matches(c.glob, c.path), c.matches)
            << '"' << c.glob << "\" against \"" << c.path << '"';
    }
}

}  // namespace
