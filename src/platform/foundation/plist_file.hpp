#pragma once
// Reading property lists (XML or binary) with libplist, and the owning pointer for its nodes.

#include <plist/plist.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

struct PlistFree {
    void operator()(plist_t node) const noexcept { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::filesystem::path& file);

// The parsed property list, or an empty pointer when `data` is none (or is larger than libplist
// takes).
PlistPtr parse_plist(std::string_view data);

// The string value of `node`, when it is a string node.
std::optional<std::string> plist_string(plist_t node);

}  // namespace platform::foundation
