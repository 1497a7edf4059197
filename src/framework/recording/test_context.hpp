// Small application contexts for tests that run the framework without the
// application's generated manifest.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/context.hpp"

namespace framework::recording {

// Embedded assets from a map of path ("/index.html") to contents; the
// "compressed" bytes it lists are the contents themselves.
class MapAssets final : public EmbeddedAssets {
  public:
    explicit MapAssets(std::map<std::string, std::string, std::less<>> files);

    void prepare_assets(const AppHandle&) override {}
    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view path) const override;
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_assets()
        const override;
    std::vector<CspHash> asset_csp_hashes(std::string_view) const override { return {}; }

  private:
    std::map<std::string, std::string, std::less<>> files_;
};

// The application's own manifest "__app-acl__" with "allow-<name>" and
// "deny-<name>" for each command ("_" written as "-"), as the real manifest
// forms its identifiers.
ManifestMap app_manifest(std::initializer_list<std::string_view> commands);

// A context with the given manifests and assets, no grants (commands of the
// application guarded), product name "Tovin".
AppContext make_test_context(ManifestMap manifests = {},
                             std::unique_ptr<EmbeddedAssets> assets = nullptr);

}  // namespace framework::recording
