// The loading page's status line, written by script from the start-up worker.
#pragma once

#include <string>
#include <string_view>

#include "framework/window.hpp"

namespace tovin_desktop {

// `text` as a double-quoted script string. Only the quotation mark, the
// backslash, line feed and "<" are escaped ("<" as \u003c so the text can
// never close a script element); every other control character becomes a
// space, and everything else, non-ASCII included, is kept as it is.
std::string status_literal(std::string_view text);

// The script that replaces the text of the element "state" (or of the body
// when the page has none) with `text`.
std::string status_script(std::string_view text);

// Any thread. Queues the status script for the loading window's webview and
// returns at once; a failure (the window is gone, the loop has ended) is dropped.
void set_loading_status(const framework::Window& loading, std::string_view text);

}  // namespace tovin_desktop
