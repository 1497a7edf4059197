/*
 * Chooses the data folder from the environment or a default under the home folder, then tries to
 * make the path canonical.
 */
#include "main/launcher/data_dir.hpp"

#include "main/launcher/path_text.hpp"

namespace tovin_desktop {

std::string resolve_data_dir(bool demo) {
    const std::string home = home_or_root();
    std::string folder;
    if (auto chosen = environment_value("TOVIN_DATA"); chosen && is_valid_utf8(*chosen)) {
        if (*chosen == "~") {
            folder = home;
        } else if (chosen->starts_with("~/")) {
            // Dropping two characters removes "~/", so "~/data" joins the home folder with "data".
            folder = join_path(home, std::string_view(*chosen).substr(2));
        } else {
            // "~user/..." is not expanded: it is a relative path like any other.
            folder = *chosen;
        }
    } else {
        folder = join_path(join_path(home, "Library/Application Support"),
                           demo ? "Tovin Demo" : "Tovin");
    }
    return canonical_path(folder).value_or(folder);
}

}  // namespace tovin_desktop
