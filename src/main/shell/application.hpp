// The application builder's configuration, and building and running it.
#pragma once

#include <memory>

#include "framework/app.hpp"
#include "framework/backend.hpp"
#include "framework/context.hpp"

namespace tovin_desktop {

// In this order: an empty Gateway, an empty PendingTarget, the notification
// command dispatcher, and the setup hook holding a copy of `demo`.
void configure_builder(framework::Builder& builder, bool demo);

// Main thread. Builds the application on `backend` and runs its event loop
// with stop_gateway_on_exit; never returns. A failed build is fatal
// ("无法创建 Tovin 窗口" and the error's diagnostic rendering, exit code 101),
// before any window or child process exists.
[[noreturn]] void build_and_run(framework::Builder builder, framework::AppContext context,
                                std::unique_ptr<framework::Backend> backend);

}  // namespace tovin_desktop
