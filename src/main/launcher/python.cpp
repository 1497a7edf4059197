/*
 * Locates the Python package and an interpreter, and combines them into a command. python_command
 * relies on find_python and project_root, and find_python takes its first candidates from
 * project_root too, so the executable's place and HOME steer both choices. No result is kept
 * between calls.
 */
#include "main/launcher/python.hpp"

#include <array>

#include "main/launcher/executable_path.hpp"
#include "main/launcher/path_text.hpp"

namespace tovin_desktop {
namespace {

constexpr std::string_view kFallbackPython = "/opt/homebrew/bin/python3";

// root's parent's parent's parent, or root itself when it has fewer ancestors.
// For a bundle's Resources folder that is the folder the bundle lies in.
std::string third_ancestor_or_self(const std::string& root) {
    // "/x/B.app/Contents/Resources" climbs to "/x". "/a/b" reaches "/" after two steps, has no
    // third parent and comes back unchanged.
    std::string ancestor = root;
    for (int step = 0; step < 3; ++step) {
        auto parent = parent_path(ancestor);
        if (!parent) {
            return root;
        }
        ancestor = std::move(*parent);
    }
    return ancestor;
}

}  // namespace

std::string home_project_root() {
    return join_path(home_or_root(), "tovin");
}

std::string project_root() {
    const auto executable = current_executable();
    if (!executable) {
        return home_project_root();
    }
    const auto folder = parent_path(*executable);
    if (!folder) {
        return home_project_root();
    }
    // An executable at "/x/bin/app" leads to "/x/Resources"; canonical_path also fails when that
    // folder does not exist.
    const auto resources = canonical_path(join_path(*folder, "../Resources"));
    // The file test keeps an unrelated Resources folder from being taken for the package.
    if (!resources || !is_regular_file(join_path(*resources, "tovin/web.py"))) {
        return home_project_root();
    }
    return *resources;
}

std::string find_python() {
    // Taken without looking at the file system, so a wrong value shows only when the command is
    // started.
    if (auto chosen = environment_value("TOVIN_PYTHON")) {
        return *chosen;
    }
    const std::string root = project_root();
    // All candidates are built before the first test, so each test sees the
    // same environment.
    const std::array<std::string, 7> candidates{
        join_path(root, "runtime/bin/python3.12"),
        join_path(third_ancestor_or_self(root), "../.venv/bin/python"),
        join_path(home_project_root(), ".venv/bin/python"),
        join_path(home_or_root(), ".local/share/uv/tools/tovin/bin/python"),
        std::string(kFallbackPython),
        "/usr/local/bin/python3",
        "/usr/bin/python3",
    };
    // The order of the array is the order of preference: an interpreter under the package root
    // wins over the system's.
    for (const auto& candidate : candidates) {
        if (is_regular_file(candidate)) {
            return candidate;
        }
    }
    return std::string(kFallbackPython);
}

platform::Command python_command(std::string_view module, bool demo,
                                 const std::vector<std::string>& extra) {
    platform::Command command;
    command.program = find_python();
    command.args = {"-m", std::string(module)};
    if (demo) {
        command.args.emplace_back("--demo");
    }
    // The extra arguments come last: demo with {"serve"} gives "-m tovin.cli --demo serve".
    command.args.insert(command.args.end(), extra.begin(), extra.end());

    const std::string root = project_root();
    const std::string root_text = lossy_utf8(root);

    std::string python_path = root_text;
    // An inherited value comes after the package root, so the product's own modules are found
    // first; an empty one would leave a dangling ":".
    if (auto inherited = environment_value("PYTHONPATH");
        inherited && !inherited->empty() && is_valid_utf8(*inherited)) {
        python_path += ":" + *inherited;
    }

    const std::string home = lossy_utf8(home_or_root());
    // These folders precede the inherited PATH, so a tool found in them wins over one of the same
    // name further on.
    std::string path = home + "/go/bin:" + home + "/.local/bin:/opt/homebrew/bin:/usr/local/bin:";
    if (auto inherited = environment_value("PATH"); inherited && is_valid_utf8(*inherited)) {
        path += *inherited;
    } else {
        path += "/usr/bin:/bin";
    }

    command.env = {
        {"PYTHONPATH", python_path},
        {"PYTHONDONTWRITEBYTECODE", "1"},
        {"PYTHONNOUSERSITE", "1"},
        {"PATH", path},
    };
    // The raw bytes rather than root_text, so a folder name that is not UTF-8 still leads to the
    // real folder.
    command.cwd = root;
    return command;
}

}  // namespace tovin_desktop
