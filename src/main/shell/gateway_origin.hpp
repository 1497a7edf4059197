// The origin whose pages may use the notification commands.
#pragma once

#include <string>

#include "url/url.hpp"

namespace tovin_desktop {

// The ASCII serialisation of the address's origin: "http://127.0.0.1:4310",
// without the port when it is the scheme's default.
std::string gateway_origin(const url::Url& address);

}  // namespace tovin_desktop
