// The page side of command calls: the script the backend injects into the top
// frame of every page at document start, before the window's own scripts.
#pragma once

#include <string>
#include <string_view>

#include "framework/error.hpp"

namespace framework::gtk {

// The script-message channel the bridge posts to.
inline constexpr std::string_view kMessageHandlerName = "tovinShell";

// 128 random bits from the kernel, as 32 lower-case hex digits. Every launch
// has its own key; native code accepts page calls only when they carry it.
Result<std::string> make_bridge_key();

// Defines the invoke function (framework::kInvokeExpression) as a
// non-writable, non-configurable member of a frozen object. The key lives in
// the script's closure only, never on a global, so frames without the bridge
// (sub-frames) cannot produce it. A call posts {key, cmd, args, bytes}: `args`
// is the JSON text of the arguments, `bytes` the base64 text of the arguments
// when they are an ArrayBuffer or a typed array. The reply is "1" or "0" (resolve or
// reject) followed by JSON text, which the bridge parses so that member order
// survives.
std::string bridge_script(std::string_view key);

}  // namespace framework::gtk
