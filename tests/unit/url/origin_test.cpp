/*
 * Parses URLs and compares the origin each one yields with the expected text or members. The first
 * test runs url::parse and then origin().serialize() over a table, and the second reads the
 * origin's members and compares whole origins. A tuple origin prints as scheme, host and
 * non-default port, while an opaque one prints as "null".
 */
#include <gtest/gtest.h>

#include "expect_url.hpp"

namespace {

struct OriginCase {
    std::string_view input;
    std::string_view serialized;
};

TEST(Origin, TupleOrOpaqueByScheme) {
    // The literal holding \xC3\xBC is split because the "c" of "cher" is a hex digit and would
    // extend the escape.
    const OriginCase cases[] = {
        {"http://127.0.0.1:4310/x?y#z", "http://127.0.0.1:4310"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},  // default port elided
        {"HTTP://LOCALHOST:8080/", "http://localhost:8080"},
        {"https://u:p@example.com:443/", "https://example.com"},
        {"https://example.com:80/", "https://example.com:80"},
        {"ws://h:81/", "ws://h:81"},
        {"wss://h/", "wss://h"},
        {"ftp://h:21/", "ftp://h"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://b\xC3\xBC"
         "cher.de/",
         "http://xn--bcher-kva.de"},
        // A blob URL has the origin of the web URL it wraps.
        {"blob:https://example.com:8443/uuid", "https://example.com:8443"},
        {"blob:http://127.0.0.1:4310/abc", "http://127.0.0.1:4310"},
        {"blob:ftp://h/x", "null"},
        {"blob:file:///x", "null"},
        {"blob:blob:https://a/", "null"},
        {"blob:not a url", "null"},
        {"file:///etc/x", "null"},
        {"data:text/plain,x", "null"},
        {"about:blank", "null"},
        {"mailto:a@b", "null"},
        {"javascript:alert(1)", "null"},
        {"sc://h:1/", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        const auto parsed = url::parse(c.input);
        // A failed parse ends the test here, since the next line reads the parsed value.
        ASSERT_TRUE(parsed) << parsed.error().text();
        EXPECT_EQ(parsed->origin().serialize(), c.serialized);
    }
}

TEST(Origin, TupleMembers) {
    const auto parsed = url::parse("http://Example.com:80/");
    ASSERT_TRUE(parsed);
    const auto origin = parsed->origin();
    EXPECT_FALSE(origin.opaque);
    EXPECT_EQ(origin.scheme, "http");
    EXPECT_EQ(origin.host, "example.com");
    // Port 80 is the default for http, so the origin holds no port and equals the one below, whose
    // URL names none.
    EXPECT_EQ(origin.port, std::nullopt);
    EXPECT_EQ(origin, url::parse("http://example.com/other")->origin());
    EXPECT_NE(origin, url::parse("https://example.com/")->origin());
    EXPECT_TRUE(url::parse("file:///x")->origin().opaque);
}

}  // namespace
