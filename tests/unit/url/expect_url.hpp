// Shared table row for URL tests: an input (and optional base) and what the
// parser must make of it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "url/url.hpp"

struct UrlCase {
    std::string_view input;
    std::string_view href;  // expected serialisation; empty when `failure` is set
    std::optional<url::ParseErrorKind> failure = std::nullopt;
};

inline std::string describe(const std::expected<url::Url, url::ParseError>& parsed) {
    if (parsed) {
        return parsed->href();
    }
    std::string out = "failure: ";
    out += parsed.error().text();
    return out;
}

inline void expect_case(const UrlCase& c, const url::Url* base = nullptr) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
    const auto parsed = url::parse(c.input, base);
    if (c.failure) {
        ASSERT_FALSE(parsed) << describe(parsed);
        EXPECT_EQ(parsed.error().kind, *c.failure) << parsed.error().text();
        return;
    }
    ASSERT_TRUE(parsed) << describe(parsed);
    EXPECT_EQ(parsed->href(), c.href);
    // Reading the serialisation back gives the same URL.
    const auto again = url::parse(parsed->href());
    ASSERT_TRUE(again) << describe(again);
    EXPECT_EQ(*again, *parsed) << again->href();
}
