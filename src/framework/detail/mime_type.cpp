/*
 * Takes the text after the last dot of the last path segment, lowers its ASCII letters and looks
 * it up in a fixed table; whatever the table lacks gets the generic binary type.
 */
#include "framework/detail/mime_type.hpp"

#include <array>
#include <string>
#include <utility>

namespace framework::detail {

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTypes = {{
        {"html", "text/html"},        {"htm", "text/html"},
        {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"css", "text/css"},          {"json", "application/json"},
        {"map", "application/json"},  {"svg", "image/svg+xml"},
        {"png", "image/png"},         {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
        {"webp", "image/webp"},       {"ico", "image/vnd.microsoft.icon"},
        {"woff", "font/woff"},        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},          {"txt", "text/plain"},
        {"wasm", "application/wasm"},
    }};
    // Cutting at the last slash first keeps a dot in a folder name from counting: v1.2/readme has
    // no extension, while a/B.JS ends up as js.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return "application/octet-stream";
    }
    std::string extension(name.substr(dot + 1));
    // Only A to Z are folded, so the result does not depend on the locale.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const auto& [known, type] : kTypes) {
        if (extension == known) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace framework::detail
