/*
 * Checks how a status message becomes a script that shows it in a page: the text is turned into a
 * double-quoted JavaScript literal, which is then appended to a fixed assignment to textContent.
 */
#include "main/shell/loading_status.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tovin_desktop {
namespace {

TEST(StatusLiteral, EscapesOnlyFourCharactersAndBlanksOtherControls) {
    struct Case {
        const char* name;
        std::string text;
        std::string literal;
    };
    // Each control character other than a line feed turns into one blank, so "\r\n" gives a blank
    // followed by an escaped line feed, and three controls in a row give three blanks.
    const Case cases[] = {
        {"empty", "", R"("")"},
        {"quotation mark", R"(say "hi")", R"("say \"hi\"")"},
        {"backslash", R"(C:\tovin)", R"("C:\\tovin")"},
        {"line feed", "a\nb", R"("a\nb")"},
        {"less-than", "</script><b>", R"("\u003c/script>\u003cb>")"},
        {"tab", "a\tb", R"("a b")"},
        {"carriage return", "a\r\nb", R"("a \nb")"},
        {"NUL", std::string("a\0b", 3), R"("a b")"},
        {"other controls", "\x01\x1b\x1f", R"("   ")"},
        {"DEL kept", "a\x7f", "\"a\x7f\""},
        {"line and paragraph separators kept", "a\u2028b\u2029c", "\"a\u2028b\u2029c\""},
        {"Chinese kept", "无法启动本地服务（/usr/bin/python3）：",
         "\"无法启动本地服务（/usr/bin/python3）：\""},
        {"single quote and greater-than kept", "it's > 1", R"("it's > 1")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_literal(c.text), c.literal) << c.name;
    }
}

TEST(StatusScript, IsThePrefixAndTheLiteralWithoutSemicolon) {
    const std::string prefix = "(document.getElementById('state') || document.body).textContent = ";
    // Counts up to and including the blank after the equals sign, which guards the expected text
    // itself against a stray edit.
    EXPECT_EQ(prefix.size(), 66u);
    EXPECT_EQ(status_script("网页网关已退出，没有给出地址"),
              prefix + "\"网页网关已退出，没有给出地址\"");
    EXPECT_EQ(status_script(""), prefix + "\"\"");
}

}  // namespace
}  // namespace tovin_desktop
