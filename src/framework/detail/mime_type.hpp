// Content types of the pages and files served under the asset scheme.
#pragma once

#include <string_view>

namespace framework::detail {

// By the path's extension, case-insensitively: "text/html" for ".html" and
// ".htm", and so on; "application/octet-stream" when the extension is unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace framework::detail
