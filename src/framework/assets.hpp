// The embedded-asset interface: the application's own pages, served under the
// framework's asset scheme.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework {

class AppHandle;

// A content-security hash record ("sha256-..." and the like).
struct CspHash {
    std::string algorithm;
    std::string value;
};

class EmbeddedAssets {
public:
    virtual ~EmbeddedAssets() = default;

    // Called once when the application starts, on the main thread.
    virtual void prepare_assets(const AppHandle& app) = 0;
    // The decompressed bytes of the asset whose path equals `path` byte for byte.
    virtual std::optional<std::vector<std::uint8_t>> get_asset(std::string_view path) const = 0;
    // (path, compressed bytes) pairs in table order.
    virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_assets()
        const = 0;
    virtual std::vector<CspHash> asset_csp_hashes(std::string_view html_path) const = 0;
};

}  // namespace framework
