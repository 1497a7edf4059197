// Finding the product's Python package and an interpreter, and building the
// commands that run its modules. Runs on the start-up worker. Nothing here
// fails or caches: every call reads the environment and the file system anew,
// and a wrong choice shows only when the caller starts the command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process/child.hpp"

namespace tovin_desktop {

// `HOME` (or "/" when unset) joined with "tovin".
std::string home_project_root();

// The bundle's Resources folder, made canonical, when it holds tovin/web.py;
// otherwise home_project_root().
std::string project_root();

// `TOVIN_PYTHON` as it stands when set (even empty); else the first regular
// file among the known interpreter places; else "/opt/homebrew/bin/python3".
std::string find_python();

// "-m <module> [--demo] <extra...>" for find_python(), with the package on
// PYTHONPATH, no byte-code files, no user site, a PATH that reaches the usual
// tool folders, and project_root() as the working folder. Streams are the
// caller's to choose.
platform::Command python_command(std::string_view module, bool demo,
                                 const std::vector<std::string>& extra);

}  // namespace tovin_desktop
