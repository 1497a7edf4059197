// The data folder that holds the local service's socket.
#pragma once

#include <string>

namespace tovin_desktop {

// `TOVIN_DATA` ("~" and a leading "~/" expand against `HOME`) when it is set
// and UTF-8; else HOME/Library/Application Support/Tovin ("Tovin Demo" in
// demo mode). Made canonical when that works, used as it stands otherwise.
// Never creates the folder. A raw byte path.
std::string resolve_data_dir(bool demo);

}  // namespace tovin_desktop
