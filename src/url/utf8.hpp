// UTF-8 checks and repair for parser input.
#pragma once

#include <string>
#include <string_view>

namespace url::detail {

bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` with every ill-formed sequence replaced by U+FFFD, one
// replacement for each maximal subpart, as the WHATWG Encoding Standard's UTF-8
// decoder does.
void append_utf8_replacing_errors(std::string& out, std::string_view bytes);

}  // namespace url::detail
