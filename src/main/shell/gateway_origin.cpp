/*
 * Reduces an address to its origin, dropping path, query and fragment.
 */
#include "main/shell/gateway_origin.hpp"

namespace tovin_desktop {

std::string gateway_origin(const url::Url& address) {
    return address.origin().serialize();
}

}  // namespace tovin_desktop
