#include "main/launcher/address_text.hpp"

#include <gtest/gtest.h>

namespace tovin_desktop {
namespace {

TEST(AddressText, FromTheFirstMarkerToTheEndOfTheLine) {
    struct Case {
        std::string line;
        std::optional<std::string> text;
    } cases[] = {
        {"Tovin 工作台已启动： http://127.0.0.1:4310", "http://127.0.0.1:4310"},
        {"http://127.0.0.1:4310/", "http://127.0.0.1:4310/"},
        {"at http://127.0.0.1:4310 ready", "http://127.0.0.1:4310 ready"},
        {"http://a/ and http://b/", "http://a/ and http://b/"},
        {"only https://127.0.0.1:4310", std::nullopt},
        {"HTTP://127.0.0.1:4310", std::nullopt},
        {"no address", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(address_text(c.line), c.text) << c.line;
    }
}

TEST(AddressText, TrimsEveryUnicodeWhiteSpaceCharacter) {
    // All 25 White_Space code points, in UTF-8.
    const std::string white[] = {
        "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00a0", "\u1680",
        "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
        "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
    };
    for (const auto& space : white) {
        // Two copies in a row show that trimming repeats and does not stop after one character.
        EXPECT_EQ(address_text("x http://h:1" + space + space), "http://h:1")
            << "U+" << std::hex << static_cast<int>(space.back());
        EXPECT_EQ(trim_white_space(space + "a b" + space), "a b");
    }
    // Look-alikes without the property stay.
    EXPECT_EQ(address_text("http://h:1\u200b"), "http://h:1\u200b");
    EXPECT_EQ(address_text("http://h:1\ufeff"), "http://h:1\ufeff");
    // Text made only of white space trims down to the empty string.
    EXPECT_EQ(trim_white_space("\u3000\u3000"), "");
}

}  // namespace
}  // namespace tovin_desktop
