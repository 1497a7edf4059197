/*
 * Decides by scheme, and for plain HTTP also by host, whether a webview may load an address. The
 * checks run in order, and whatever matches none of them is refused.
 */
#include "main/shell/navigation.hpp"

#include <string_view>

#include "framework/scheme.hpp"
#include "platform/opener/open_url.hpp"

namespace tovin_desktop {

namespace {

bool is_local_host(const url::Url& address) {
    if (!address.host()) {
        return false;
    }
    // The whole host is compared, so a longer name that merely begins with "localhost" is not
    // local.
    const std::string& host = address.host()->text;
    return host == "127.0.0.1" || host == "localhost" || host == framework::kAssetHost;
}

}  // namespace

bool allow_navigation(const url::Url& address) {
    const std::string& scheme = address.scheme();
    if (scheme == "data") {
        return true;
    }
    if (scheme == "http" && is_local_host(address)) {
        return true;
    }
    if (scheme == framework::kAssetScheme || scheme == "about") {
        return true;
    }
    // Plain http gets here only for a host that is not local.
    if (scheme == "mailto" || scheme == "https" || scheme == "http") {
        platform::open_with_system(address.href());
    }
    return false;
}

}  // namespace tovin_desktop
