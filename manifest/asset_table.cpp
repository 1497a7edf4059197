/*
 * Answers page requests from spans over constant data. A path is found by linear search and its
 * stream is decompressed on the way out, while listing hands back the stored compressed bytes.
 * Hash records live in separate spans, both empty in the table built here, so a hash query on that
 * table gives an empty list.
 */
#include "manifest/asset_table.hpp"

#include <algorithm>
#include <array>

#include "generated/loading_page_brotli.hpp"
#include "manifest/brotli_decode.hpp"

namespace manifest {

namespace {

// Lookups compare whole paths byte for byte: no case folding, no normalisation.
template <class Entry>
const Entry* find_exact(std::span<const Entry> table, std::string_view path) {
    const auto found = std::ranges::find(table, path, &Entry::path);
    // The pointer leads into the data behind the span, so it stays valid after the span itself is
    // gone.
    return found == table.end() ? nullptr : &*found;
}

constexpr std::array<AssetEntry, 1> kAssets = {{
    {"/index.html", generated::kIndexHtmlBrotli},
}};

}  // namespace

void AssetTable::prepare_assets(const framework::AppHandle&) {}

std::optional<std::vector<std::uint8_t>> AssetTable::get_asset(std::string_view path) const {
    const AssetEntry* entry = find_exact(assets_, path);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // A stream that fails to decompress also gives nothing, so callers cannot tell it from an
    // unknown path.
    return decompress_brotli(entry->compressed);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> AssetTable::list_assets()
    const {
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> entries;
    entries.reserve(assets_.size());
    for (const AssetEntry& entry : assets_) {
        entries.emplace_back(entry.path, entry.compressed);
    }
    return entries;
}

std::vector<framework::CspHash> AssetTable::asset_csp_hashes(std::string_view html_path) const {
    std::vector<framework::CspHash> hashes;
    const auto append = [&hashes](std::span<const CspHashRecord> records) {
        for (const CspHashRecord& record : records) {
            hashes.push_back({std::string(record.algorithm), std::string(record.value)});
        }
    };
    append(global_csp_hashes_);
    // A page without a record of its own still gets the global hashes.
    if (const PageCspHashes* page = find_exact(page_csp_hashes_, html_path)) {
        append(page->hashes);
    }
    return hashes;
}

AssetTable build_asset_table() {
    return AssetTable(kAssets, {}, {});
}

}  // namespace manifest
