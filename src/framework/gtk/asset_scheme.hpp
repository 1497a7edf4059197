// Serving the application's own pages at "tovin://localhost/<path>".
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace framework {
class BackendHost;
}

namespace framework::gtk {

// The asset path ("/index.html", percent-decoded, without query or fragment)
// that `uri` names, or nothing when it is not an address of the asset host.
std::optional<std::string> asset_path_of(std::string_view uri);

// Registers the asset scheme on `context`, answered from `host` on the main
// thread, and marks it secure and CORS-enabled so its pages are a secure
// context like https pages. `host` must outlive `context`'s use.
void register_asset_scheme(WebKitWebContext* context, BackendHost& host);

}  // namespace framework::gtk
