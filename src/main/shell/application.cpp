/*
 * Gives the builder its managed state, command dispatcher and setup hook, then turns it into a
 * running application whose run callback later stops the gateway.
 */
#include "main/shell/application.hpp"

#include <utility>

#include "framework/fatal.hpp"
#include "main/shell/gateway.hpp"
#include "main/shell/setup.hpp"
#include "notifications/dispatcher.hpp"
#include "notifications/pending_target.hpp"

namespace tovin_desktop {

void configure_builder(framework::Builder& builder, bool demo) {
    builder.manage<Gateway>()
        .manage<notifications::PendingTarget>()
        .invoke_handler(notifications::invoke_handler)
        .setup([demo](const framework::AppHandle& app) { return setup_app(demo, app); });
}

void build_and_run(framework::Builder builder, framework::AppContext context,
                   std::unique_ptr<framework::Backend> backend) {
    auto app = builder.build(std::move(context), std::move(backend));
    // A failed build must end here, because run needs a built application and this function has no
    // way to return the error.
    if (!app) {
        framework::fatal("无法创建 Tovin 窗口", app.error().debug());
    }
    app->run(stop_gateway_on_exit);
}

}  // namespace tovin_desktop
