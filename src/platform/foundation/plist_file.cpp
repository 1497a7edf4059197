/*
 * Loads property lists in steps: file bytes are read into a string, libplist parses them into an
 * owned node tree, and string nodes are copied out as std::string.
 */
#include "platform/foundation/plist_file.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace platform::foundation {

std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return data;
}

PlistPtr parse_plist(std::string_view data) {
    // The length is narrowed to 32 bits below, so larger input is refused rather than silently cut
    // short.
    if (data.empty() || data.size() > std::numeric_limits<std::uint32_t>::max())
        return {};
    plist_t root = nullptr;
    plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &root);
    // When parsing fails, root is still null and the result is an empty pointer.
    return PlistPtr(root);
}

std::optional<std::string> plist_string(plist_t node) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    if (value == nullptr)
        return std::string();
    // libplist hands over a malloc'ed copy, so it is duplicated and then freed here.
    std::string result(value);
    std::free(value);
    return result;
}

}  // namespace platform::foundation
