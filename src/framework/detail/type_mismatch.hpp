// The JSON reader's wording for a value of the wrong type, as pages see it
// inside argument errors: "invalid type: integer `1`, expected a boolean".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace framework::detail {

// How the value that was found is named: "null", "boolean `true`",
// "integer `-3`", "floating point `1.5`", "string \"abc\"", "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

// "invalid type: <describe_unexpected(value)>, expected <expected>".
std::string type_mismatch(const nlohmann::json& value, std::string_view expected);

}  // namespace framework::detail
