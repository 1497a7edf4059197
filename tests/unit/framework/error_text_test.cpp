/*
 * Checks how framework::Error renders itself for debugging and which message and kind fail()
 * stores. Each table row supplies both fields of an Error, and debug() must return the expected
 * text character for character.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/error.hpp"

namespace {

using namespace std::string_literals;

struct DebugCase {
    std::string message;
    std::string kind;
    std::string rendering;
};

// GoogleTest finds this overload through the argument's namespace, so a row is shown as its
// rendering instead of raw bytes.
void PrintTo(const DebugCase& c, std::ostream* out) {
    *out << c.rendering;
}

class ErrorDebug : public ::testing::TestWithParam<DebugCase> {};

TEST_P(ErrorDebug, QuotesTheMessageAfterTheKind) {
    const DebugCase& c = GetParam();
    EXPECT_EQ((framework::Error{c.message, c.kind}.debug()), c.rendering);
}

// The row with the NUL needs the s suffix: a plain literal would be cut at the NUL and lose the
// final d.
INSTANTIATE_TEST_SUITE_P(
    Renderings, ErrorDebug,
    ::testing::Values(
        DebugCase{"cannot open display", "Runtime", "Runtime(\"cannot open display\")"},
        DebugCase{"", "Runtime", "Runtime(\"\")"},
        DebugCase{"say \"hi\"\\now", "Setup", "Setup(\"say \\\"hi\\\"\\\\now\")"},
        DebugCase{"a\tb\r\nc\0d"s, "Runtime", "Runtime(\"a\\tb\\r\\nc\\0d\")"},
        DebugCase{"bell\x07 del\x7f", "Runtime", "Runtime(\"bell\\u{7} del\\u{7f}\")"},
        DebugCase{"窗口\u2028", "Runtime", "Runtime(\"窗口\\u{2028}\")"},
        DebugCase{"bad \xff byte", "Runtime", "Runtime(\"bad \xEF\xBF\xBD byte\")"},
        DebugCase{"it's", "Runtime", "Runtime(\"it's\")"}));

TEST(Error, DisplayTextIsTheMessageAsItStands) {
    auto failed = framework::fail("window not found: main");
    EXPECT_EQ(failed.error().message, "window not found: main");
    EXPECT_EQ(failed.error().kind, "Runtime");
}

}  // namespace
