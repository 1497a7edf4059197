// Picking the gateway's address out of the line it prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovin_desktop {

// From the first "http://" to the end of `line` (UTF-8), trimmed of Unicode
// White_Space at both ends; none when the line has no "http://".
std::optional<std::string> address_text(std::string_view line);

// `text` (UTF-8) without the characters of the Unicode White_Space property
// at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace tovin_desktop
