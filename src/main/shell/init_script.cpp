/*
 * Joins fixed script text with JSON dumps, so the origin and the preferences arrive as ready-made
 * literals.
 */
#include "main/shell/init_script.hpp"

#include "framework/scheme.hpp"

namespace tovin_desktop {

std::string notifications_init_script(std::string_view origin, const nlohmann::json& preferences) {
    std::string script = "if (location.origin === ";
    // The dump supplies the surrounding quotes and escapes any inside, so the comparison stays one
    // string.
    script.append(nlohmann::json(std::string(origin)).dump());
    script.append(") window.tovinDesktopNotifications = { preferences: ");
    script.append(preferences.dump());
    script.append(", invoke: (command, args) => ");
    script.append(framework::kInvokeExpression);
    script.append("(command, args) };");
    return script;
}

}  // namespace tovin_desktop
