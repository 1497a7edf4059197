/*
 * Checks what the parser makes of a URL's host: IPv4 addresses in various number forms, IPv6
 * addresses, domains mapped by UTS #46, and the opaque hosts of other schemes. A table row gives
 * either the expected kind and text or the expected error, and one helper runs the rows, so a new
 * case is usually a new row. The last test uses the shared whole-URL check instead, as its inputs
 * all fail and leave no host to compare.
 */
#include <gtest/gtest.h>

#include <span>

#include "expect_url.hpp"

namespace {

using url::HostKind;
using url::ParseErrorKind;

// When failure is set, kind and text are not looked at; otherwise both must match.
struct HostCase {
    std::string_view input;
    std::optional<HostKind> kind;  // absent when parsing must fail
    std::string_view text;
    std::optional<ParseErrorKind> failure = std::nullopt;
};

void expect_hosts(std::span<const HostCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        const auto parsed = url::parse(c.input);
        if (c.failure) {
            ASSERT_FALSE(parsed) << parsed->href();
            EXPECT_EQ(parsed.error().kind, *c.failure) << parsed.error().text();
            // An error result holds no URL, so the host checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(parsed) << parsed.error().text();
        ASSERT_TRUE(parsed->host());
        EXPECT_EQ(parsed->host()->kind, c.kind);
        EXPECT_EQ(parsed->host()->text, c.text);
    }
}

// A leading 0x marks a hexadecimal part and a leading 0 an octal one, and the last part fills all
// bytes that remain. So 0x7f.1 is 127 followed by 1 in three bytes, 1.2.65535 ends in 255.255, and
// 2130706433 is 127 * 16777216 + 1. One more than fits is an error, as in 1.2.65536, and so is 09,
// because 9 is no octal digit.
TEST(Host, Ipv4InEveryNumberForm) {
    // The last label decides whether the host is taken as an address at all: a.1 is, and fails,
    // while 1.a is a domain. One trailing dot is dropped, so 1.2.3.4. still parses; with two, the
    // last label is empty and the host stays a domain.
    const HostCase cases[] = {
        {"http://127.0.0.1/", HostKind::Ipv4, "127.0.0.1"},
        {"http://0x7f.1/", HostKind::Ipv4, "127.0.0.1"},
        {"http://0x7F.0.0.1/", HostKind::Ipv4, "127.0.0.1"},
        {"http://0177.0.0.1/", HostKind::Ipv4, "127.0.0.1"},
        {"http://017700000001/", HostKind::Ipv4, "127.0.0.1"},
        {"http://2130706433/", HostKind::Ipv4, "127.0.0.1"},
        {"http://1.2.65535/", HostKind::Ipv4, "1.2.255.255"},
        {"http://1.16777215/", HostKind::Ipv4, "1.255.255.255"},
        {"http://4294967295/", HostKind::Ipv4, "255.255.255.255"},
        {"http://0xffffffff/", HostKind::Ipv4, "255.255.255.255"},
        {"http://0/", HostKind::Ipv4, "0.0.0.0"},
        {"http://0x/", HostKind::Ipv4, "0.0.0.0"},
        {"http://0x.0x.0x.0x/", HostKind::Ipv4, "0.0.0.0"},
        {"http://1.2.3.4./", HostKind::Ipv4, "1.2.3.4"},
        {"http://%31.2.3.4/", HostKind::Ipv4, "1.2.3.4"},
        {"http://\xEF\xBC\x91.2.3.4/", HostKind::Ipv4, "1.2.3.4"},  // fullwidth digit
        {"http://0x0000000000000000000000001/", HostKind::Ipv4, "0.0.0.1"},
        {"http://00000000000000000000000000000000000001.1/", HostKind::Ipv4, "1.0.0.1"},
        // "Ends in a number" makes these IPv4 addresses, and invalid ones.
        {"http://1.2.3.256/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://256.1.1.1/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://1.2.65536/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://4294967296/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://0x100000000/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://999999999999999999999/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://1.2.3.4.5/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://09/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://0x1g.1/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://a.1/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://foo.0x4/", {}, "", ParseErrorKind::InvalidIpv4Address},
        {"http://1..2/", {}, "", ParseErrorKind::InvalidIpv4Address},
        // Not ending in a number: domains.
        {"http://1.a/", HostKind::Domain, "1.a"},
        {"http://0x1g/", HostKind::Domain, "0x1g"},
        {"http://1.2.3.4../", HostKind::Domain, "1.2.3.4.."},
        // Other schemes keep the text as an opaque host.
        {"sc://0x7f.1/", HostKind::Opaque, "0x7f.1"},
    };
    expect_hosts(cases);
}

// The longest run of zero groups is written as ::, and the first one wins a tie. 1:0:0:2:0:0:0:3
// shortens its run of three, 0:0:1:0:0:1:0:0 the first of three equal runs, and 1:0:1:0:1:0:1:0
// nothing, because a single zero group is left alone.
TEST(Host, Ipv6WithCompressionAndEmbeddedIpv4) {
    const HostCase cases[] = {
        {"http://[::1]/", HostKind::Ipv6, "[::1]"},
        {"http://[::]/", HostKind::Ipv6, "[::]"},
        {"http://[0:0:0:0:0:0:0:1]/", HostKind::Ipv6, "[::1]"},
        {"http://[1:0:0:2:0:0:0:3]/", HostKind::Ipv6, "[1:0:0:2::3]"},
        {"http://[0:0:1:0:0:1:0:0]/", HostKind::Ipv6, "[::1:0:0:1:0:0]"},
        {"http://[1:0:1:0:1:0:1:0]/", HostKind::Ipv6, "[1:0:1:0:1:0:1:0]"},
        {"http://[1::]/", HostKind::Ipv6, "[1::]"},
        {"http://[FFFF::ABCD]/", HostKind::Ipv6, "[ffff::abcd]"},
        {"http://[0001:0db8::0]/", HostKind::Ipv6, "[1:db8::]"},
        {"http://[::ffff:127.0.0.1]/", HostKind::Ipv6, "[::ffff:7f00:1]"},
        {"http://[1:2:3:4:5:6:1.2.3.4]/", HostKind::Ipv6, "[1:2:3:4:5:6:102:304]"},
        {"sc://[::1]/", HostKind::Ipv6, "[::1]"},
        {"http://[1:2:3:4:5:6:7:8:9]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[1::2::3]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[:1]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[1:]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[12345::]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[1:2:3:4:5:6:7:1.2.3.4]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[::1.2.3.]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[::01.2.3.4]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[::1.2.3.256]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[::1.2]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[]/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[::1/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[::1]x/", {}, "", ParseErrorKind::InvalidIpv6Address},
        {"http://[%3A%3A1]/", {}, "", ParseErrorKind::InvalidIpv6Address},
    };
    expect_hosts(cases);
}

// Percent-decoding comes first, then mapping, then the check for forbidden characters. %41%42
// becomes AB and then ab; a%25b becomes a%b and fails on the bare percent sign; U+2100 maps to a/c
// and fails on the slash.
TEST(Host, DomainsGoThroughUts46) {
    // Some literals are split after a hex escape because the next letter is itself a hex digit:
    // \xBC followed directly by "cher" would be read as one longer escape.
    const HostCase cases[] = {
        {"http://EXAMPLE.com/", HostKind::Domain, "example.com"},
        {"http://%41%42.com/", HostKind::Domain, "ab.com"},
        {"http://b\xC3\xBC"
         "cher.de/",
         HostKind::Domain, "xn--bcher-kva.de"},
        {"http://B\xC3\x9C"
         "CHER.DE/",
         HostKind::Domain, "xn--bcher-kva.de"},
        {"http://fa\xC3\x9F.de/", HostKind::Domain, "xn--fa-hia.de"},  // not transitional
        {"http://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/", HostKind::Domain,
         "xn--r8jz45g.xn--zckzah"},
        {"http://a\xE3\x80\x82"
         "b/",
         HostKind::Domain, "a.b"},  // ideographic full stop
        {"http://XN--NXASMQ6B.com/", HostKind::Domain, "xn--nxasmq6b.com"},
        {"http://-a-.b--c/", HostKind::Domain, "-a-.b--c"},  // hyphens are not checked
        {"http://a..b./", HostKind::Domain, "a..b."},        // nor label lengths
        {"http://a_b~c/", HostKind::Domain, "a_b~c"},
        // UTS #46 failures.
        {"http://xn--a/", {}, "", ParseErrorKind::IdnaError},
        {"http://xn--/", {}, "", ParseErrorKind::IdnaError},
        {"http://\xC2\xAD/", {}, "", ParseErrorKind::IdnaError},        // maps to nothing
        {"http://ab\xD7\x90.com/", {}, "", ParseErrorKind::IdnaError},  // bidi rule
        {"http://a\xE2\x80\x8D"
         "b/",
         {},
         "",
         ParseErrorKind::IdnaError},  // joiner rule
        {"http://\xEF\xBF\xBD.com/", {}, "", ParseErrorKind::IdnaError},
        // Forbidden code points, directly or after mapping.
        {"http://a b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a<b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a^b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a|b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a%b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a%25b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a%00b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a%7Fb/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://a%2Fb/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"http://\xEF\xBC\x85.com/", {}, "", ParseErrorKind::InvalidDomainCharacter},  // "％"
        {"http://\xE2\x84\x80.com/", {}, "", ParseErrorKind::InvalidDomainCharacter},  // "a/c"
        {"http://ex@mple@/", {}, "", ParseErrorKind::EmptyHost},
    };
    expect_hosts(cases);
}

// Hosts of the sc scheme are not decoded, lower-cased or mapped, so H%41 stays as written.
// Non-ASCII and control bytes are percent-encoded instead: ü becomes %C3%BC and byte 1 becomes
// %01. A lone percent sign passes here, although it fails in an http domain.
TEST(Host, OpaqueHostsOfOtherSchemes) {
    // A file URL may go without a host, and localhost is reduced to the empty one, so both file
    // rows give the same result.
    const HostCase cases[] = {
        {"sc://H%41/", HostKind::Opaque, "H%41"},
        {"sc://\xC3\xBC/", HostKind::Opaque, "%C3%BC"},
        {"sc://a!$&'()*+,;=b/", HostKind::Opaque, "a!$&'()*+,;=b"},
        {"sc://%/", HostKind::Opaque, "%"},
        {"sc:///x", HostKind::Empty, ""},
        {"file:///x", HostKind::Empty, ""},
        {"file://localhost/x", HostKind::Empty, ""},
        {"sc://a b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"sc://a<b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"sc://a^b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"sc://a|b/", {}, "", ParseErrorKind::InvalidDomainCharacter},
        {"sc://a\x01"
         "b/",
         HostKind::Opaque, "a%01b"},
    };
    expect_hosts(cases);
}

TEST(Host, MissingHostsAndBadPorts) {
    // A port is all digits and at most 65535, so 65536, 8a and -1 fail. With file the colon is not
    // taken as the start of a port: it counts as part of the host and is reported as a forbidden
    // character.
    const UrlCase cases[] = {
        {"http://", "", ParseErrorKind::EmptyHost},
        {"http:///?x", "", ParseErrorKind::EmptyHost},
        {"http://user@/x", "", ParseErrorKind::EmptyHost},
        {"http://user:pass@", "", ParseErrorKind::EmptyHost},
        {"http://:80/", "", ParseErrorKind::EmptyHost},
        {"sc://:80/", "", ParseErrorKind::EmptyHost},
        {"sc://u@/", "", ParseErrorKind::EmptyHost},
        {"sc://@/", "", ParseErrorKind::EmptyHost},
        // An address line with words after the port.
        {"http://127.0.0.1:4310 ready", "", ParseErrorKind::InvalidPort},
        {"http://h:65536/", "", ParseErrorKind::InvalidPort},
        {"http://h:99999999999999999999/", "", ParseErrorKind::InvalidPort},
        {"http://h:8a/", "", ParseErrorKind::InvalidPort},
        {"http://h:-1/", "", ParseErrorKind::InvalidPort},
        {"http://h:1:2/", "", ParseErrorKind::InvalidPort},
        {"sc://h:x/", "", ParseErrorKind::InvalidPort},
        {"file://h:80/", "", ParseErrorKind::InvalidDomainCharacter},
    };
    for (const auto& c : cases) {
        expect_case(c);
    }
}

}  // namespace
