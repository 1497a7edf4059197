/*
 * Checks how resolve_data_dir picks the data folder from TOVIN_DATA, HOME and the demo flag. A
 * usable TOVIN_DATA takes precedence over the flag; otherwise a default folder under HOME is
 * chosen, with its own name for demo. The test creates some folders and leaves others absent,
 * because existing ones come back in canonical form.
 */
#include "main/launcher/data_dir.hpp"

#include <gtest/gtest.h>

#include "main/launcher/path_text.hpp"
#include "test_support.hpp"

namespace tovin_desktop {
namespace {

using launcher_test::ScopedEnv;
using launcher_test::TempDir;

TEST(ResolveDataDir, FollowsTovinDataAndHome) {
    TempDir tmp;
    tmp.mkdir("home/data");
    tmp.mkdir("home/Library/Application Support/Tovin");
    // The temporary folder may itself be reached through a link, so expectations for existing
    // folders start from the resolved path.
    const std::string home = *canonical_path(tmp / "home");

    // Rows expecting tmp / "home/..." name folders that were not created, so their path comes back
    // as joined. Without HOME the base is "/", which turns "~/x" into "/x".
    struct Case {
        std::optional<std::string> home, data;
        bool demo;
        std::string expected;
    } cases[] = {
        // "~" and "~/" expand against HOME; existing folders come back canonical.
        {tmp / "home", "~", false, home},
        {tmp / "home/", "~/data", false, home + "/data"},
        {tmp / "home", "~/data/../data/.", false, home + "/data"},
        {tmp / "home", "~/", false, home},
        {tmp / "home", "~/missing", false, tmp / "home/missing"},
        // A second part that begins with "/" replaces HOME.
        {tmp / "home", "~//elsewhere", false, "/elsewhere"},
        // "~user" is not expanded, and the empty value stays empty.
        {tmp / "home", "~someone/data", false, "~someone/data"},
        {tmp / "home", "", false, ""},
        {tmp / "home", tmp / "home/data", true, home + "/data"},
        // Unset or non-UTF-8 TOVIN_DATA gives the default folder.
        {tmp / "home", std::nullopt, false, home + "/Library/Application Support/Tovin"},
        {tmp / "home", "\xff", false, home + "/Library/Application Support/Tovin"},
        {tmp / "home", std::nullopt, true, tmp / "home/Library/Application Support/Tovin Demo"},
        {std::nullopt, std::nullopt, false, "/Library/Application Support/Tovin"},
        {std::nullopt, std::nullopt, true, "/Library/Application Support/Tovin Demo"},
        {std::nullopt, "~/x", false, "/x"},
    };
    for (const auto& c : cases) {
        // Both variables are set afresh for each row, so a row does not depend on the one before
        // it.
        ScopedEnv home_env("HOME", c.home);
        ScopedEnv data_env("TOVIN_DATA", c.data);
        EXPECT_EQ(resolve_data_dir(c.demo), c.expected)
            << "HOME=" << c.home.value_or("(unset)") << " TOVIN_DATA=" << c.data.value_or("(unset)")
            << " demo=" << c.demo;
    }
}

}  // namespace
}  // namespace tovin_desktop
