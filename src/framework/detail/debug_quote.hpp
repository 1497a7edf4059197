// Quoting of texts for diagnostic renderings: the text between double quotes,
// with quotes, backslashes and unprintable characters escaped.
#pragma once

#include <string>
#include <string_view>

namespace framework::detail {

// "a\"b\n" for the text a"b<LF>. Escapes \t \r \n \0 \\ \", other control
// characters and the line/paragraph separators as \u{hex}; everything else,
// non-ASCII text included, stays as it is. Invalid UTF-8 bytes become U+FFFD.
std::string debug_quote(std::string_view text);

}  // namespace framework::detail
