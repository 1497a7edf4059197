/*
 * Feeds absolute URLs to the parser and checks the serialised result, the error kind or the
 * separate parts. Three tests are tables of UrlCase rows handed to expect_case: a row of two
 * strings expects the second as the serialisation, and a row with an error kind expects that
 * failure. The last test calls url::parse itself and compares the bare parts, such as query(),
 * with views such as search() that add the delimiter.
 */
#include <gtest/gtest.h>

#include "expect_url.hpp"

namespace {

using url::ParseErrorKind;

// Ports are read as numbers: "00080" becomes 80 and is dropped as the http default, while 0 is a
// real port and stays. The last "@" before the host ends the credentials and the first ":" splits
// them, so "a:b@c:d@h" gives user "a" and password "b@c:d", whose "@" and ":" are written as %40
// and %3A.
TEST(Parse, AbsoluteUrlsOfEverySchemeKind) {
    // "%2e" counts as a dot, so in "/a/%2e/b/%2E%2e/c" the first dot segment is skipped, the
    // second removes "b", and "/a/c" is left. A ".." at the root has nothing to remove, and in a
    // file URL it does not remove the drive letter: "C:/../.." stays "C:/". The query encoding
    // depends on the scheme: "'" becomes %27 for http but stays as it is for sc.
    const UrlCase cases[] = {
        // Scheme and host are lower-cased; a bare origin gets its "/".
        {"HTTP://LOCALHOST:8080/", "http://localhost:8080/"},
        {"http://127.0.0.1:4310", "http://127.0.0.1:4310/"},
        {"http://a.localhost/", "http://a.localhost/"},
        {"http://[::1]:80/", "http://[::1]/"},
        {"https://example.com:443/x", "https://example.com/x"},
        {"ws://h:80/", "ws://h/"},
        {"wss://h:443/", "wss://h/"},
        {"ftp://h:21/f", "ftp://h/f"},
        {"http://h:00080/", "http://h/"},
        {"http://h:0/", "http://h:0/"},
        {"http://h:65535/", "http://h:65535/"},
        {"http://h:/", "http://h/"},
        // Special schemes tolerate missing or extra slashes and backslashes.
        {"http:example.com/a", "http://example.com/a"},
        {"http:/example.com/a", "http://example.com/a"},
        {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
        {"https:////example.com///", "https://example.com///"},
        // Credentials.
        {"http://user:pass@h/", "http://user:pass@h/"},
        {"http://user:@h/", "http://user@h/"},
        {"http://:pass@h/", "http://:pass@h/"},
        {"http://a@b@h/", "http://a%40b@h/"},
        {"http://u:p:q@h/", "http://u:p%3Aq@h/"},
        {"http://a:b@c:d@h/", "http://a:b%40c%3Ad@h/"},
        {"http://a@b:c@h/", "http://a%40b:c@h/"},
        {"http://@h/", "http://h/"},
        {"http://:@h/", "http://h/"},
        {"http://us er:pa;ss@h/", "http://us%20er:pa%3Bss@h/"},
        {"http://ü@h/", "http://%C3%BC@h/"},
        // Paths: dot segments in every spelling, percent-encoding.
        {"http://h/a/./b/../c", "http://h/a/c"},
        {"http://h/a/%2e/b/%2E%2e/c", "http://h/a/c"},
        {"http://h/a/.%2E/b", "http://h/b"},
        {"http://h/a/..", "http://h/"},
        {"http://h/a/.", "http://h/a/"},
        {"http://h/../../x", "http://h/x"},
        {"http://h/.../..../x", "http://h/.../..../x"},
        {"http://h/a/.b/../c", "http://h/a/c"},
        {"http://h/a b/{}`\"<>^|", "http://h/a%20b/%7B%7D%60%22%3C%3E^|"},
        {"http://h/ü/%zz/%41", "http://h/%C3%BC/%zz/%41"},
        // Query and fragment percent-encode sets.
        {"http://h/?a b'\"<>`", "http://h/?a%20b%27%22%3C%3E`"},
        {"sc://h/?a b'\"<>`", "sc://h/?a%20b'%22%3C%3E`"},
        {"http://h/#a b\"<>`{}", "http://h/#a%20b%22%3C%3E%60{}"},
        {"http://h/?#", "http://h/?#"},
        {"http://h/?q#f#g", "http://h/?q#f#g"},
        // Opaque paths: kept as written, C0 controls and non-ASCII encoded.
        {"mailto:a@b?subject=x", "mailto:a@b?subject=x"},
        {"mailto:someone@example.com?subject=Hi%20there&body=x#y",
         "mailto:someone@example.com?subject=Hi%20there&body=x#y"},
        {"data:text/html,<p>Hi there</p>", "data:text/html,<p>Hi there</p>"},
        {"about:blank", "about:blank"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"blob:https://example.com/uuid", "blob:https://example.com/uuid"},
        {"sc:ü\x01 x", "sc:%C3%BC%01 x"},
        {"urn:isbn:0451450523", "urn:isbn:0451450523"},
        // Non-special hierarchical URLs.
        {"sc://h/p", "sc://h/p"},
        {"sc://H/p", "sc://H/p"},
        {"sc://", "sc://"},
        {"sc:///p", "sc:///p"},
        {"sc:/p/../q", "sc:/q"},
        {"sc:/..", "sc:/"},
        {"sc://h/a\\b", "sc://h/a\\b"},
        {"sc:/.//p", "sc:/.//p"},
        {"sc:/..//p", "sc:/.//p"},
        {"sc://u@h:8080/", "sc://u@h:8080/"},
        {"tovin://localhost/index.html", "tovin://localhost/index.html"},
        {"a1+-.B:x", "a1+-.b:x"},
        // file: URLs, hosts and Windows drive letters.
        {"file:///home/u/doc.txt", "file:///home/u/doc.txt"},
        {"file://localhost/etc/x", "file:///etc/x"},
        {"file://LOCALHOST/etc/x", "file:///etc/x"},
        {"file://server/share", "file://server/share"},
        {"file:/x", "file:///x"},
        {"file:x", "file:///x"},
        {"file:", "file:///"},
        {"file://", "file:///"},
        {"file:\\\\server\\share", "file://server/share"},
        {"file:///C|/x/../y", "file:///C:/y"},
        {"file:///C:/../..", "file:///C:/"},
        {"file://C:/x", "file:///C:/x"},
        {"file:C|", "file:///C:"},
        {"file:///C:x", "file:///C:x"},
        {"file://example.net/C:/", "file://example.net/C:/"},
        {"file:?q#f", "file:///?q#f"},
    };
    for (const auto& c : cases) {
        expect_case(c);
    }
}

TEST(Parse, StripsControlsAndSpacesAndRemovesTabsAndNewlines) {
    const UrlCase cases[] = {
        {" \x01http://h/ \x1F", "http://h/"},
        {"ht\ttp://h\n/a\rb", "http://h/ab"},
        {"http://host.example/a/long/path\r\n/x", "http://host.example/a/long/path/x"},
        {"http://host.example/a/long/path/\xC3\xA9\t", "http://host.example/a/long/path/%C3%A9"},
        {"http://h/a b ", "http://h/a%20b"},
        {"\t\n", "", ParseErrorKind::RelativeUrlWithoutBase},
        {"", "", ParseErrorKind::RelativeUrlWithoutBase},
    };
    for (const auto& c : cases) {
        expect_case(c);
    }
}

// Invalid UTF-8 is read as U+FFFD, one for each maximal ill-formed subpart.
TEST(Parse, IllFormedUtf8BecomesReplacementCharacters) {
    // E1 80 is a valid start of a three-byte sequence, so the pair becomes one U+FFFD and the "z"
    // survives. In E0 80, ED A0 80 and F4 90 80 80 the second byte is already out of range for its
    // lead byte, so each byte is replaced by itself: two, three and four times EF BF BD. In a path
    // the replacement is percent-encoded, but in an http host it is not allowed and the parse
    // fails.
    const UrlCase cases[] = {
        {"http://h/\xFF", "http://h/%EF%BF%BD"},
        {"http://h/\xE1\x80z", "http://h/%EF%BF%BDz"},
        {"http://h/\xE0\x80", "http://h/%EF%BF%BD%EF%BF%BD"},
        {"http://h/\xED\xA0\x80", "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        {"http://h/\xF4\x90\x80\x80", "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        // The tab goes after decoding, so it cannot join the two bytes into "é".
        {"http://h/\xC3\t\xA9", "http://h/%EF%BF%BD%EF%BF%BD"},
        {"sc:\xC3", "sc:%EF%BF%BD"},
        {"http://\xFF/", "", ParseErrorKind::IdnaError},
    };
    for (const auto& c : cases) {
        expect_case(c);
    }
}

TEST(Parse, AccessorsAndUrlApiViews) {
    const auto parsed = url::parse("HTTPS://User:Pw@Example.COM:8443/a/b?q=1#frag");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme(), "https");
    // Unlike the scheme and host, the user name and password keep their case.
    EXPECT_EQ(parsed->username(), "User");
    EXPECT_EQ(parsed->password(), "Pw");
    // Stops the test before the host is dereferenced below.
    ASSERT_TRUE(parsed->host());
    EXPECT_EQ(parsed->host()->kind, url::HostKind::Domain);
    EXPECT_EQ(parsed->host()->text, "example.com");
    // 8443 is not the https default, so it is kept, here as a number and in port_text() as text.
    EXPECT_EQ(parsed->port(), 8443);
    EXPECT_FALSE(parsed->has_opaque_path());
    EXPECT_EQ(parsed->path(), "/a/b");
    EXPECT_EQ(parsed->query(), "q=1");
    EXPECT_EQ(parsed->fragment(), "frag");
    EXPECT_TRUE(parsed->is_special());
    EXPECT_EQ(parsed->protocol(), "https:");
    EXPECT_EQ(parsed->host_with_port(), "example.com:8443");
    EXPECT_EQ(parsed->hostname(), "example.com");
    EXPECT_EQ(parsed->port_text(), "8443");
    EXPECT_EQ(parsed->pathname(), "/a/b");
    EXPECT_EQ(parsed->search(), "?q=1");
    EXPECT_EQ(parsed->hash(), "#frag");

    // Empty query and fragment exist but show as "" in the API views.
    const auto empty = url::parse("http://h/?#");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->query(), "");
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");

    const auto mail = url::parse("mailto:a@b?subject=x");
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->has_opaque_path());
    EXPECT_FALSE(mail->host());
    // No "//" follows the scheme, so there is no authority and "a@b" is path text, not a user and
    // a host.
    EXPECT_EQ(mail->path(), "a@b");
    EXPECT_EQ(mail->query(), "subject=x");
    EXPECT_FALSE(mail->is_special());

    // "/." belongs to the serialisation only, not to the path.
    const auto dotted = url::parse("sc:/.//p");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->pathname(), "//p");
    // With no host, "sc:" followed directly by "//p" would read back as host "p"; the "/." in the
    // serialisation prevents that.
    EXPECT_FALSE(dotted->host());
}

}  // namespace
