/*
 * Turns a JSON value of the wrong type into the sentence reported for it. type_mismatch wraps the
 * fragment from describe_unexpected, which shows the value of scalars and strings but names arrays
 * and objects by type alone; float_text and debug_quote render the parts that need care.
 */
#include "framework/detail/type_mismatch.hpp"

#include <charconv>
#include <cmath>

#include "framework/detail/debug_quote.hpp"

namespace framework::detail {
namespace {

// The shortest text that reads back as the same double, in positional
// notation (never an exponent), with ".0" added to integral values.
std::string float_text(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // Fixed notation can be long: the largest double has 309 digits before the point and the
    // smallest needs over 320 after it, so 400 bytes hold any finite value.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // to_chars writes 3.0 as 3, which would read like an integer.
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace

std::string describe_unexpected(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case nlohmann::json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case nlohmann::json::value_t::number_unsigned:
            // Read as unsigned because values above 9223372036854775807 do not fit int64.
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case nlohmann::json::value_t::string:
            return "string " + debug_quote(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        case nlohmann::json::value_t::binary:
            return "byte array";
        case nlohmann::json::value_t::discarded:
            break;
    }
    return "unit value";
}

std::string type_mismatch(const nlohmann::json& value, std::string_view expected) {
    std::string text = "invalid type: ";
    text.append(describe_unexpected(value)).append(", expected ").append(expected);
    return text;
}

}  // namespace framework::detail
