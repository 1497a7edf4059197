#include "framework/scheme.hpp"

namespace framework {

std::string resolve_app_url(std::string_view path) {
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    std::string address(kAssetScheme);
    address.append("://").append(kAssetHost).append("/").append(path);
    return address;
}

}  // namespace framework
