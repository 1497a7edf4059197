/*
 * Derives bundle facts from an executable's path and its Info.plist. The folder test looks at
 * names only, so the identifier lookup reads the disk only after the path has shown the bundle
 * shape, and a failed read or parse ends as an empty optional.
 */
#include "platform/foundation/bundle_layout.hpp"

#include <system_error>

#include "platform/foundation/plist_file.hpp"

namespace platform::foundation {

std::optional<std::filesystem::path> bundle_contents_folder(
    const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    // For /x/Contents/MacOS/app the folder is /x/Contents/MacOS and the answer is /x/Contents.
    if (folder.filename() != "MacOS")
        return std::nullopt;
    const std::filesystem::path contents = folder.parent_path();
    if (contents.filename() != "Contents")
        return std::nullopt;
    return contents;
}

std::optional<std::string> bundle_identifier_for_executable(
    const std::filesystem::path& executable) {
    const auto contents = bundle_contents_folder(executable);
    if (!contents)
        return std::nullopt;
    const auto data = read_whole_file(*contents / "Info.plist");
    if (!data)
        return std::nullopt;
    const PlistPtr root = parse_plist(*data);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    return plist_string(plist_dict_get_item(root.get(), "CFBundleIdentifier"));
}

std::filesystem::path running_executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace platform::foundation
