// The table of the application's embedded pages, by path. It refers only to
// constant data of the executable: building or copying it allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/assets.hpp"

namespace manifest {

// One embedded file: its path ("/index.html") and its Brotli stream.
struct AssetEntry {
    std::string_view path;
    std::span<const std::uint8_t> compressed;
};

// A content-security hash record as stored in constant data.
struct CspHashRecord {
    std::string_view algorithm;
    std::string_view value;
};

// The hash records that apply to one HTML page only.
struct PageCspHashes {
    std::string_view path;
    std::span<const CspHashRecord> hashes;
};

class AssetTable final : public framework::EmbeddedAssets {
  public:
    constexpr AssetTable(std::span<const AssetEntry> assets,
                         std::span<const CspHashRecord> global_csp_hashes,
                         std::span<const PageCspHashes> page_csp_hashes)
        : assets_(assets),
          global_csp_hashes_(global_csp_hashes),
          page_csp_hashes_(page_csp_hashes) {}

    void prepare_assets(const framework::AppHandle& app) override;
    // Decompresses afresh on every call; nothing is cached. Any thread.
    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view path) const override;
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_assets()
        const override;
    std::vector<framework::CspHash> asset_csp_hashes(std::string_view html_path) const override;

  private:
    std::span<const AssetEntry> assets_;
    std::span<const CspHashRecord> global_csp_hashes_;
    std::span<const PageCspHashes> page_csp_hashes_;
};

// The application's table: the one entry "/index.html", the loading page.
AssetTable build_asset_table();

}  // namespace manifest
