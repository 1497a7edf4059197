/*
 * Reads typed arguments out of a command call and compares either the value or the full error
 * text. Table rows hold the arguments as JSON text; call_with wraps them into an Invoke, and
 * get_invoke_arg extracts one key as bool, string or json. Errors are compared whole, as a prefix
 * naming key and command followed by the row's reason. Calls that carry bytes instead of JSON are
 * tested separately, since no key can be looked up in them.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "framework/invoke.hpp"

namespace {

using nlohmann::json;

// Builds a call whose resolver discards its answer, because these tests look only at the value
// that get_invoke_arg returns.
framework::Invoke call_with(framework::InvokeBody body) {
    return framework::Invoke{"notification_set_preference",
                             std::move(body),
                             "main",
                             "main",
                             framework::InvokeResolver([](bool, std::string) {}),
                             nullptr};
}

// The command name appears twice in some errors: once in this prefix and again in the reason, as
// in "command notification_set_preference missing required key value". The text must match the
// command given in call_with.
constexpr std::string_view kValuePrefix =
    "invalid args `value` for command `notification_set_preference`: ";
constexpr std::string_view kNamePrefix =
    "invalid args `name` for command `notification_set_preference`: ";

// One read of one key. The same type serves both suites, so the expected type is fixed by the
// suite and not by the row.
struct ArgCase {
    std::string body;  // JSON text of the call's arguments
    std::string key;
    std::string expected_error;  // after the prefix; empty: the read succeeds
};

void PrintTo(const ArgCase& c, std::ostream* out) {
    *out << c.key << " of " << c.body;
}

// Knows only the two keys used by the tables: a key other than "value" gets the `name` prefix, so
// a row with a third key would need a new branch.
std::string prefix_for(const std::string& key) {
    return std::string(key == "value" ? kValuePrefix : kNamePrefix);
}

class BoolArg : public ::testing::TestWithParam<ArgCase> {};

TEST_P(BoolArg, ReadsOnlyJsonBooleans) {
    const ArgCase& c = GetParam();
    const auto got = framework::get_invoke_arg<bool>(call_with(json::parse(c.body)), c.key);
    if (c.expected_error.empty()) {
        ASSERT_TRUE(got.has_value()) << got.error();
        // Parses the body a second time to get the expected value, so a success row need not
        // repeat it. This relies on the key being present in the body.
        EXPECT_EQ(*got, json::parse(c.body)[c.key].get<bool>());
    } else {
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), prefix_for(c.key) + c.expected_error);
    }
}

// The number rows pin down the formatting. 2.0 keeps its fraction and stays a floating point, 1e2
// becomes 100.0, and 1e-7 is written out as 0.0000001 without an exponent. 18446744073709551615 is
// the largest unsigned 64-bit integer and must not turn negative or lose digits. Keys are
// case-sensitive, so "Value" counts as missing, and a body that is an array or null reports a
// missing key instead of a type error.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoolArg,
    ::testing::Values(
        ArgCase{R"({"value":true})", "value", ""},
        ArgCase{R"({"value":false,"extra":1})", "value", ""},
        ArgCase{R"({})", "value", "command notification_set_preference missing required key value"},
        ArgCase{R"({"Value":true})", "value",
                "command notification_set_preference missing required key value"},
        ArgCase{R"([true])", "value",
                "command notification_set_preference missing required key value"},
        ArgCase{R"(null)", "value",
                "command notification_set_preference missing required key value"},
        ArgCase{R"({"value":null})", "value", "invalid type: null, expected a boolean"},
        ArgCase{R"({"value":1})", "value", "invalid type: integer `1`, expected a boolean"},
        ArgCase{R"({"value":-3})", "value", "invalid type: integer `-3`, expected a boolean"},
        ArgCase{R"({"value":18446744073709551615})", "value",
                "invalid type: integer `18446744073709551615`, expected a boolean"},
        ArgCase{R"({"value":1.5})", "value",
                "invalid type: floating point `1.5`, expected a boolean"},
        ArgCase{R"({"value":2.0})", "value",
                "invalid type: floating point `2.0`, expected a boolean"},
        ArgCase{R"({"value":1e2})", "value",
                "invalid type: floating point `100.0`, expected a boolean"},
        ArgCase{R"({"value":-0.25})", "value",
                "invalid type: floating point `-0.25`, expected a boolean"},
        ArgCase{R"({"value":0.1})", "value",
                "invalid type: floating point `0.1`, expected a boolean"},
        ArgCase{R"({"value":1e-7})", "value",
                "invalid type: floating point `0.0000001`, expected a boolean"},
        ArgCase{R"({"value":"true"})", "value",
                "invalid type: string \"true\", expected a boolean"},
        ArgCase{R"({"value":"say \"x\"\n"})", "value",
                "invalid type: string \"say \\\"x\\\"\\n\", expected a boolean"},
        ArgCase{R"({"value":[true]})", "value", "invalid type: sequence, expected a boolean"},
        ArgCase{R"({"value":{}})", "value", "invalid type: map, expected a boolean"}));

class StringArg : public ::testing::TestWithParam<ArgCase> {};

TEST_P(StringArg, ReadsOnlyJsonStrings) {
    const ArgCase& c = GetParam();
    const auto got = framework::get_invoke_arg<std::string>(call_with(json::parse(c.body)), c.key);
    if (c.expected_error.empty()) {
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, json::parse(c.body)[c.key].get<std::string>());
    } else {
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), prefix_for(c.key) + c.expected_error);
    }
}

// An empty string is a present value and reads successfully, while null is a type error and not a
// missing key. Booleans show their value in the error, but sequences and maps are named only by
// kind.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringArg,
    ::testing::Values(
        ArgCase{R"({"name":"enabled"})", "name", ""}, ArgCase{R"({"name":""})", "name", ""},
        ArgCase{R"({"name":"通知"})", "name", ""},
        ArgCase{R"({"value":true})", "name",
                "command notification_set_preference missing required key name"},
        ArgCase{R"({"name":true})", "name", "invalid type: boolean `true`, expected a string"},
        ArgCase{R"({"name":false})", "name", "invalid type: boolean `false`, expected a string"},
        ArgCase{R"({"name":null})", "name", "invalid type: null, expected a string"},
        ArgCase{R"({"name":7})", "name", "invalid type: integer `7`, expected a string"},
        ArgCase{R"({"name":["enabled"]})", "name", "invalid type: sequence, expected a string"},
        ArgCase{R"({"name":{"a":1}})", "name", "invalid type: map, expected a string"}));

TEST(InvokeArg, BytePayloadIsRefusedForEveryType) {
    // A vector of bytes selects the bytes alternative of the body, where the tables above pass
    // JSON.
    const auto call = call_with(std::vector<std::uint8_t>{1, 2, 3});
    const std::string expected = std::string(kValuePrefix) +
                                 "command notification_set_preference expected a value for key "
                                 "value but the IPC call used a bytes payload";
    EXPECT_EQ(framework::get_invoke_arg<bool>(call, "value").error(), expected);
    EXPECT_EQ(framework::get_invoke_arg<std::string>(call, "value").error(), expected);
    // Even json, which accepts any present member, is refused here, so the payload kind matters
    // before the requested type does.
    EXPECT_EQ(framework::get_invoke_arg<json>(call, "value").error(), expected);
}

TEST(InvokeArg, JsonTakesAnyPresentMember) {
    const auto call = call_with(json::parse(R"({"target":null,"tag":{"b":1,"a":[2]}})"));
    // An explicit null is handed back as a value; only an absent key, like "title" below, is an
    // error.
    EXPECT_EQ(framework::get_invoke_arg<json>(call, "target").value(), json(nullptr));
    // nlohmann::json keeps object keys sorted, so the input order b, a is dumped as a, b.
    EXPECT_EQ(framework::get_invoke_arg<json>(call, "tag").value().dump(), R"({"a":[2],"b":1})");
    EXPECT_EQ(framework::get_invoke_arg<json>(call, "title").error(),
              "invalid args `title` for command `notification_set_preference`: command "
              "notification_set_preference missing required key title");
}

}  // namespace
