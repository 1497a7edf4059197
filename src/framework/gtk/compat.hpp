// WebKitGTK version differences, kept in one place. The backend needs script
// messages with a reply and webkit_web_view_evaluate_javascript, both 2.40.
#pragma once

#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or later is needed (script message handlers with reply)"
#endif

namespace framework::gtk::compat {

// Runs `script` in the main frame's page world and drops its result.
inline void evaluate_script(WebKitWebView* webview, const char* script, gssize length) {
    webkit_web_view_evaluate_javascript(webview, script, length, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

// The signal that delivers a page message together with its reply object.
inline constexpr const char* kReplyMessageSignal = "script-message-with-reply-received";

}  // namespace framework::gtk::compat
