// Clean-up of parser input before the state machine sees it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace url::detail {

// Strips leading and trailing C0 controls and spaces, removes every tab and
// newline, and replaces ill-formed UTF-8 with U+FFFD, so the parser can walk
// bytes. Answers a view of `input` when nothing changes inside it, or of
// `storage` otherwise. Fails with Overflow for input of 4 GiB or more.
std::expected<std::string_view, ParseErrorKind> clean_input(std::string_view input,
                                                            std::string& storage);

}  // namespace url::detail
