#pragma once
// Where an executable's bundle lies, and what its Info.plist says. An executable belongs to a
// bundle when it lies in a folder "MacOS" inside a folder "Contents" (…/Tovin.app/Contents/MacOS/
// tovin-desktop); the bundle's description is then Contents/Info.plist.

#include <filesystem>
#include <optional>
#include <string>

namespace platform::foundation {

// The "Contents" folder of the bundle `executable` lies in; nothing for a raw executable.
std::optional<std::filesystem::path> bundle_contents_folder(
    const std::filesystem::path& executable);

// CFBundleIdentifier of the bundle `executable` lies in. Nothing for a raw executable, a missing
// or unparsable Info.plist (XML or binary), or a CFBundleIdentifier that is absent or not a
// string. An empty identifier is present.
std::optional<std::string> bundle_identifier_for_executable(
    const std::filesystem::path& executable);

// The path of the running executable (/proc/self/exe, resolved); empty when unreadable.
std::filesystem::path running_executable_path();

}  // namespace platform::foundation
