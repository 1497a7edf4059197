// Where the running executable lies, as the system reports it.
#pragma once

#include <optional>
#include <string>

namespace tovin_desktop {

// The executable's path, not made canonical; none when the system cannot say.
std::optional<std::string> current_executable();

// Lets tests place the executable elsewhere (inside a bundle they built);
// none restores the system's answer.
void set_executable_path_for_testing(std::optional<std::string> path);

}  // namespace tovin_desktop
