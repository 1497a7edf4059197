// Reading demo mode from the command line.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tovin_desktop {

// True when any argument, the program path included, is exactly the six bytes
// "--demo". Arguments are compared as bytes, so one that is not UTF-8 simply
// never matches.
bool demo_flag(std::span<const std::string_view> arguments);

// The process's argument list as byte views (argv[0] first).
std::vector<std::string_view> argument_list(int argc, char** argv);

}  // namespace tovin_desktop
