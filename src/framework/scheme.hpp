// Names under which the framework serves the application's own pages, and the
// page-side global through which pages call commands.
#pragma once

#include <string>
#include <string_view>

namespace framework {

// The application's own pages live at "tovin://localhost/<path>".
inline constexpr std::string_view kAssetScheme = "tovin";
inline constexpr std::string_view kAssetHost = "localhost";

// The full address of an application page: "index.html" and "/index.html"
// both give "tovin://localhost/index.html".
std::string resolve_app_url(std::string_view path);

// A script expression that names the page-side invoke function:
//   <kInvokeExpression>(command, args) -> Promise
inline constexpr std::string_view kInvokeExpression = "window.__tovinShell.invoke";

}  // namespace framework
