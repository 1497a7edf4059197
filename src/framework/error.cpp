/*
 * Joins the kind, unquoted, with the message escaped by debug_quote.
 */
#include "framework/error.hpp"

#include "framework/detail/debug_quote.hpp"

namespace framework {

std::string Error::debug() const {
    return kind + "(" + detail::debug_quote(message) + ")";
}

}  // namespace framework
