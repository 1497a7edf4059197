/*
 * Checks the two directions between a notification target and its text. compact_json_text must
 * give one fixed spelling for a value, and parse_notification_target must accept a single strict
 * JSON value, with JSON whitespace around it at most, and return nothing for other input.
 */
#include "notifications/target_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "notifications/user_info.hpp"

namespace tovin_desktop::notifications {
namespace {

using nlohmann::json;

TEST(CompactJsonText, WritesNoBlanksAndSortsMembers) {
    // Inserted against key order at both levels, so that the expected text proves the sorting.
    json members_b_then_a = json::object();
    members_b_then_a["b"] = 1;
    members_b_then_a["a"] = json{{"d", true}, {"c", nullptr}};
    const std::pair<json, std::string> cases[] = {
        {json(nullptr), "null"},
        {json("room 7"), R"("room 7")"},
        {json("quote \" and\nline"), R"("quote \" and\nline")"},
        {members_b_then_a, R"({"a":{"c":null,"d":true},"b":1})"},
        {json::array({1, 2.5, "三"}), R"([1,2.5,"三"])"},
    };
    for (const auto& [target, text] : cases) {
        EXPECT_EQ(compact_json_text(target), text);
    }
}

TEST(ParseNotificationTarget, TakesExactlyOneJsonValue) {
    struct Case {
        std::string text;
        // Empty means refused; a parsed JSON null is a value and differs from it.
        std::optional<json> target;
    };
    // Some literals are split before "1" because a hex escape would otherwise swallow that digit.
    // The length 15 covers 7 bytes of JSON, a NUL and 7 more bytes, so a parser that stopped at
    // the NUL would wrongly accept it. 1e400 is well-formed but too large for a double.
    const Case cases[] = {
        {R"({"b":1,"a":[1,2]})", json{{"a", {1, 2}}, {"b", 1}}},
        {"null", json(nullptr)},
        {R"("room")", json("room")},
        {"0", json(0)},
        {" \t\r\n{\"a\":1}\n\t ", json{{"a", 1}}},
        // Anything else around or instead of the value.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {R"({"a":1} x)", std::nullopt},
        {"1 2", std::nullopt},
        {"{}{}", std::nullopt},
        {"[1,]", std::nullopt},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"-Infinity", std::nullopt},
        {"/* note */ 1", std::nullopt},
        {"1 // note", std::nullopt},
        {"\xEF\xBB\xBF"
         "1",
         std::nullopt},
        {"\f1", std::nullopt},
        {"\xC2\xA0"
         "1",
         std::nullopt},
        {std::string("1\0", 2), std::nullopt},
        {std::string("{\"a\":1}\0garbage", 15), std::nullopt},
        {"'a'", std::nullopt},
        {"\"\xFF\"", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_notification_target(c.text), c.target) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tovin_desktop::notifications
