/*
 * Copies the process arguments into views and looks for the demo option among them.
 */
#include "main/shell/demo_flag.hpp"

#include <algorithm>

namespace tovin_desktop {

namespace {
constexpr std::string_view kDemoOption = "--demo";
}

bool demo_flag(std::span<const std::string_view> arguments) {
    return std::ranges::find(arguments, kDemoOption) != arguments.end();
}

std::vector<std::string_view> argument_list(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    // A negative argc would become a huge size in the cast, so it reserves nothing, and the loop
    // then adds nothing.
    arguments.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

}  // namespace tovin_desktop
