/*
 * Checks the version parser from both sides. Accepted texts must give the expected fields and
 * print back unchanged, and refused texts must give an error that names the cause and the part
 * where parsing stopped. Both tests walk a table, so a new case is one more row.
 */
#include "framework/semver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseSemver, AcceptsVersionsOfSemanticVersioning) {
    // Leading zeros are allowed where a part is not a plain number, as in the pre-release
    // "0a.00a", and in build metadata such as "001". 18446744073709551615 is the largest unsigned
    // 64-bit value and must still fit.
    const struct {
        const char* text;
        // The two strings are the pre-release and the build metadata without their '-' and '+':
        // "1.0.0-beta+exp.sha.5114f85" gives "beta" and "exp.sha.5114f85".
        framework::SemVer expected;
    } cases[] = {
        {"0.3.1", {0, 3, 1, "", ""}},
        {"0.0.0", {0, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
        {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
        {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
        {"1.0.0-x.7.z.92", {1, 0, 0, "x.7.z.92", ""}},
        {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
        {"1.0.0-0a.00a", {1, 0, 0, "0a.00a", ""}},
        {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
        {"1.0.0+001", {1, 0, 0, "", "001"}},
        {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
        {"1.0.0+21AF26D3----117B344092BD", {1, 0, 0, "", "21AF26D3----117B344092BD"}},
        {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
    };
    for (const auto& c : cases) {
        const auto version = framework::parse_semver(c.text);
        // The streamed error() is evaluated just when the check fails, which is when an error
        // exists to be read.
        ASSERT_TRUE(version.has_value()) << c.text << ": " << version.error();
        EXPECT_EQ(*version, c.expected) << c.text;
        // Printing has to restore the input byte for byte, so no hyphen, zero or separator may be
        // lost.
        EXPECT_EQ(version->to_string(), c.text);
    }
}

TEST(ParseSemver, RefusesAnythingElseWithAReason) {
    // 18446744073709551616 is one above the 64-bit maximum and must be refused instead of wrapping
    // to 0. In "1.2.3-+build" the '+' ends the pre-release before it has a character. A newline
    // and the first byte of "é" are reported in hex.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"1", "end of input after major"},
        {"1.2", "end of input after minor"},
        {"1.2.", "end of input while parsing patch"},
        {"1..3", "character '.' while parsing minor"},
        {"v1.2.3", "character 'v' while parsing major"},
        {" 1.2.3", "character ' ' while parsing major"},
        {"1.2.3 ", "character ' ' after patch"},
        {"1.2.3.4", "character '.' after patch"},
        {"1.2.3a", "character 'a' after patch"},
        {"1.2.3\n", "byte 0x0a after patch"},
        {"01.2.3", "leading zero in major"},
        {"1.02.3", "leading zero in minor"},
        {"1.2.00", "leading zero in patch"},
        {"1.2.3-", "empty identifier segment in pre-release"},
        {"1.2.3-alpha.", "empty identifier segment in pre-release"},
        {"1.2.3-alpha..1", "empty identifier segment in pre-release"},
        {"1.2.3-+build", "empty identifier segment in pre-release"},
        {"1.2.3-01", "leading zero in pre-release"},
        {"1.2.3-alpha.007", "leading zero in pre-release"},
        {"1.2.3-alpha_beta", "character '_' in pre-release"},
        {"1.2.3-é", "byte 0xc3 in pre-release"},
        {"1.2.3+", "empty identifier segment in build metadata"},
        {"1.2.3+a..b", "empty identifier segment in build metadata"},
        {"1.2.3+a+b", "character '+' in build metadata"},
        {"1.2.3+a b", "character ' ' in build metadata"},
        {"18446744073709551616.0.0", "major version number exceeds"},
        {"1.99999999999999999999.0", "minor version number exceeds"},
    };
    for (const auto& c : cases) {
        const auto version = framework::parse_semver(c.text);
        ASSERT_FALSE(version.has_value()) << '"' << c.text << '"';
        // The reason is searched for inside the message, so the wording around it may change
        // without breaking a row.
        EXPECT_NE(version.error().find(c.reason), std::string::npos)
            << '"' << c.text << "\": " << version.error();
    }
}

}  // namespace
