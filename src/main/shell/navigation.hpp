// Which addresses the application's webviews may show.
#pragma once

#include "url/url.hpp"

namespace tovin_desktop {

// The navigation handler of both windows (main thread). Keeps the
// application's own pages, data:/about: and plain-HTTP pages of the local
// machine; refuses the rest. A refused web or mail address is handed to the
// system URL opener so it opens in the user's browser or mail program.
bool allow_navigation(const url::Url& address);

}  // namespace tovin_desktop
