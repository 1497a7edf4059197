// Errors of the framework: values that carry the one text a user or page sees.
#pragma once

#include <expected>
#include <string>

namespace framework {

struct Error {
    // The human-readable text, shown as it stands (the display rendering).
    std::string message;
    // The failure's name, used only by the diagnostic (debug) rendering.
    std::string kind = "Runtime";

    // Diagnostic rendering, e.g. `Runtime("cannot open display")`.
    std::string debug() const;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message, std::string kind = "Runtime") {
    return std::unexpected(Error{std::move(message), std::move(kind)});
}

}  // namespace framework
