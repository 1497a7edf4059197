/*
 * Checks that an argument equal to --demo, byte for byte and at any position, turns the flag on,
 * while near misses leave it off. The first test hands string views straight to the matcher; the
 * second builds its list from argc and argv and then passes that to the same matcher.
 */
#include "main/shell/demo_flag.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovin_desktop {
namespace {

struct DemoCase {
    const char* name;
    std::vector<std::string> arguments;
    bool demo;
};

TEST(DemoFlag, MatchesOnlyTheExactBytes) {
    // Contains the flag's text behind two bytes that can't occur in UTF-8, so it must neither
    // match nor stop the search for a real flag after it.
    const std::string not_utf8 = "\xff\xfe--demo";
    const std::string lone_continuation = "\x80";
    const std::vector<DemoCase> cases = {
        {"program path only", {"/Applications/Tovin.app/Contents/MacOS/tovin-desktop"}, false},
        {"flag after the path", {"tovin-desktop", "--demo"}, true},
        {"flag among others", {"tovin-desktop", "-psn_0_1", "--demo", "x"}, true},
        {"flag twice", {"tovin-desktop", "--demo", "--demo"}, true},
        {"flag as the program path", {"--demo"}, true},
        {"with a value", {"tovin-desktop", "--demo=1"}, false},
        {"single dash", {"tovin-desktop", "-demo"}, false},
        {"upper case", {"tovin-desktop", "--DEMO"}, false},
        {"trailing blank", {"tovin-desktop", "--demo "}, false},
        {"leading blank", {"tovin-desktop", " --demo"}, false},
        {"prefix only", {"tovin-desktop", "--dem"}, false},
        {"not UTF-8 before the flag", {"tovin-desktop", not_utf8, "--demo"}, true},
        {"not UTF-8 after the flag", {"tovin-desktop", "--demo", lone_continuation}, true},
        {"not UTF-8 alone", {"tovin-desktop", not_utf8, lone_continuation}, false},
        {"empty list", {}, false},
    };
    for (const auto& c : cases) {
        // The views point into c.arguments, which has to outlive them.
        const std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(demo_flag(views), c.demo) << c.name;
    }
}

TEST(DemoFlag, ArgumentListKeepsTheProgramPathFirst) {
    char program[] = "--demo";
    char other[] = "x";
    // The count passed below is 2, as the closing null pointer is not an argument.
    char* argv[] = {program, other, nullptr};
    const auto arguments = argument_list(2, argv);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "--demo");
    EXPECT_TRUE(demo_flag(arguments));
}

}  // namespace
}  // namespace tovin_desktop
