/*
 * Checks how the launcher finds its project folder and Python interpreter and builds the command
 * that starts a module. The fixture lays out an application bundle in a temporary folder and
 * reports an executable path inside it, from which project_root derives the Resources folder.
 * find_python then tries candidates in a fixed order, and python_command combines both results
 * with arguments, working folder and environment. HOME, PATH and the Python variables feed into
 * these answers, so the tests set them explicitly where they matter.
 */
#include "main/launcher/python.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "main/launcher/executable_path.hpp"
#include "main/launcher/path_text.hpp"
#include "test_support.hpp"

namespace tovin_desktop {
namespace {

using launcher_test::ScopedEnv;
using launcher_test::TempDir;
namespace fs = std::filesystem;

// U+FFFD in UTF-8, the character that lossy decoding puts in place of invalid bytes.
const std::string kReplacement = "\xef\xbf\xbd";

// A bundle Apps/Tovin.app under a temporary folder, with the executable
// reported inside Contents/MacOS, and HOME pointing at an empty home folder.
class Discovery : public ::testing::Test {
  protected:
    // TOVIN_PYTHON and PYTHONPATH are unset so that values from the developer's shell cannot
    // change the results.
    Discovery()
        : home_("HOME", tmp_ / "home"),
          python_("TOVIN_PYTHON", std::nullopt),
          python_path_("PYTHONPATH", std::nullopt) {
        tmp_.mkdir("home");
        place_bundle("Apps");
    }
    // The reported path is kept outside the fixture object, so it is reset before the next test.
    ~Discovery() override { set_executable_path_for_testing(std::nullopt); }

    // Puts Tovin.app under `folder` and reports its executable there.
    void place_bundle(const std::string& folder) {
        tmp_.mkdir(folder + "/Tovin.app/Contents/MacOS");
        // The marker file: project_root accepts a Resources folder only if it contains
        // tovin/web.py as a regular file.
        tmp_.write(folder + "/Tovin.app/Contents/Resources/tovin/web.py");
        // Only the path is reported; no executable file is created there.
        set_executable_path_for_testing(tmp_ /
                                        (folder + "/Tovin.app/Contents/MacOS/tovin-desktop"));
        // Stored in canonical form because project_root answers with the resolved folder, even
        // when the temporary folder is reached through a link.
        resources_ = *canonical_path(tmp_ / (folder + "/Tovin.app/Contents/Resources"));
    }

    // The interpreter that the system places give when no own candidate exists.
    static std::string system_fallback() {
        // The result depends on the machine running the test, so the same search is repeated here.
        // If none of the three exists, the first path is the answer all the same.
        for (const char* path :
             {"/opt/homebrew/bin/python3", "/usr/local/bin/python3", "/usr/bin/python3"}) {
            if (is_regular_file(path)) {
                return path;
            }
        }
        return "/opt/homebrew/bin/python3";
    }

    // Must stay the first member: home_ is initialised from it, and members are destroyed in
    // reverse order, so the variables are handled before the folder.
    TempDir tmp_;
    ScopedEnv home_;
    ScopedEnv python_;
    ScopedEnv python_path_;
    std::string resources_;
};

// Unset and empty HOME differ: unset counts as "/" and gives "/tovin", while empty gives the
// relative path "tovin".
TEST_F(Discovery, HomeProjectRootFollowsHome) {
    struct Case {
        std::optional<std::string> home;
        std::string root;
    } cases[] = {
        {"/Users/me", "/Users/me/tovin"},
        {"/Users/me/", "/Users/me/tovin"},
        {std::nullopt, "/tovin"},
        {"", "tovin"},
    };
    for (const auto& c : cases) {
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(home_project_root(), c.root) << c.home.value_or("(unset)");
    }
}

TEST_F(Discovery, ProjectRootIsTheCanonicalResourcesFolderWithTheMarker) {
    EXPECT_EQ(project_root(), resources_);

    // Reached through a link, the answer is still the resolved folder.
    fs::create_directory_symlink(tmp_ / "Apps", tmp_ / "Linked");
    set_executable_path_for_testing(tmp_ / "Linked/Tovin.app/Contents/MacOS/tovin-desktop");
    EXPECT_EQ(project_root(), resources_);
}

TEST_F(Discovery, ProjectRootFallsBackToTheHomeProjectFolder) {
    // Resources without the marker file.
    tmp_.mkdir("Bare/Tovin.app/Contents/MacOS");
    tmp_.mkdir("Bare/Tovin.app/Contents/Resources/tovin");
    set_executable_path_for_testing(tmp_ / "Bare/Tovin.app/Contents/MacOS/tovin-desktop");
    // The fallback is answered without a check that it exists; home/tovin has not been created
    // here.
    EXPECT_EQ(project_root(), tmp_ / "home/tovin");

    // The marker is a folder, not a file.
    tmp_.mkdir("Bare/Tovin.app/Contents/Resources/tovin/web.py");
    EXPECT_EQ(project_root(), tmp_ / "home/tovin");

    // No Resources folder at all.
    tmp_.mkdir("Raw/bin");
    set_executable_path_for_testing(tmp_ / "Raw/bin/tovin-desktop");
    EXPECT_EQ(project_root(), tmp_ / "home/tovin");
}

// Even an empty or relative value is returned as it stands, ahead of the other candidates.
TEST_F(Discovery, TovinPythonIsAnsweredUnchecked) {
    for (const std::string value : {"", "/no/such/python", "python3", "rel/py"}) {
        ScopedEnv chosen("TOVIN_PYTHON", value);
        EXPECT_EQ(find_python(), value);
    }
}

TEST_F(Discovery, FirstRegularFileAmongTheCandidatesWins) {
    const std::string runtime = resources_ + "/runtime/bin/python3.12";
    // The bundle's folder's parent holds .venv: A is root's third ancestor,
    // and the path is answered as joined, ".." and all.
    const std::string beside_apps = *canonical_path(tmp_ / "Apps") + "/../.venv/bin/python";
    const std::string home_venv = tmp_ / "home/tovin/.venv/bin/python";
    const std::string uv_tool = tmp_ / "home/.local/share/uv/tools/tovin/bin/python";

    // The candidates are then created from lowest to highest priority, and each new file must
    // displace the answer before it. The resulting order is bundled runtime, .venv beside the
    // bundle's folder, .venv in the home project, uv tool, system places.
    EXPECT_EQ(find_python(), system_fallback());
    tmp_.write("home/.local/share/uv/tools/tovin/bin/python");
    EXPECT_EQ(find_python(), uv_tool);
    tmp_.write("home/tovin/.venv/bin/python");
    EXPECT_EQ(find_python(), home_venv);
    tmp_.write(".venv/bin/python");
    EXPECT_EQ(find_python(), beside_apps);
    tmp_.write("Apps/Tovin.app/Contents/Resources/runtime/bin/python3.12");
    EXPECT_EQ(find_python(), runtime);
}

TEST_F(Discovery, CandidatesCountOnlyWhenTheyNameRegularFiles) {
    const std::string runtime = resources_ + "/runtime/bin/python3.12";
    // The next candidate that exists, so it is the answer when the runtime path does not count.
    const std::string home_venv = tmp_.write("home/tovin/.venv/bin/python");
    tmp_.write("real-python");
    fs::create_directories(resources_ + "/runtime/bin");

    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, and each row ignores
        // the arguments it does not need.
        void (*make)(const std::string& path, const std::string& target);
        bool counts;
    } cases[] = {
        {"link to a file", [](auto& p, auto& t) { fs::create_symlink(t, p); }, true},
        {"dangling link", [](auto& p, auto&) { fs::create_symlink("/no/such/file", p); }, false},
        {"folder", [](auto& p, auto&) { fs::create_directory(p); }, false},
        {"file without execute bit", [](auto& p, auto&) { std::ofstream{p}; }, true},
    };
    for (const auto& c : cases) {
        // Clears what the previous row left. A link is removed itself and not followed, so
        // real-python survives for later rows.
        fs::remove_all(runtime);
        c.make(runtime, tmp_ / "real-python");
        // Links are followed to their target, and the execute bit is not examined.
        EXPECT_EQ(find_python(), c.counts ? runtime : home_venv) << c.what;
    }
}

TEST_F(Discovery, ShortRootUsesItselfAsTheVenvAncestor) {
    // HOME is empty, so the project folder is the relative "tovin", which has
    // fewer than three ancestors: candidate 2 is tovin/../.venv/bin/python.
    set_executable_path_for_testing(tmp_ / "Raw/bin/tovin-desktop");
    ScopedEnv home("HOME", "");
    const fs::path before = fs::current_path();
    // The relative candidate can only be found from here. The folder "tovin" must exist as well,
    // because the system resolves "tovin/.." through it.
    fs::current_path(tmp_.path());
    tmp_.mkdir("tovin");
    tmp_.write(".venv/bin/python");
    const std::string found = find_python();
    // The working folder belongs to the whole process, so it is restored before the expectation
    // and before the temporary folder goes away.
    fs::current_path(before);
    EXPECT_EQ(found, "tovin/../.venv/bin/python");
}

TEST_F(Discovery, CommandFromTheBundle) {
    tmp_.write("Apps/Tovin.app/Contents/Resources/runtime/bin/python3.12");
    ScopedEnv home("HOME", "/Users/me");
    // Fixed so that the PATH expected below, which ends with the inherited value, is the same on
    // every machine.
    ScopedEnv path("PATH", "/usr/bin:/bin:/usr/sbin:/sbin");

    const platform::Command command = python_command("tovin.cli", false, {"serve"});
    EXPECT_EQ(command.program, resources_ + "/runtime/bin/python3.12");
    EXPECT_EQ(command.args, (std::vector<std::string>{"-m", "tovin.cli", "serve"}));
    EXPECT_EQ(command.cwd, resources_);
    using Env = std::vector<std::pair<std::string, std::string>>;
    // Compared as a list, so the order of the variables counts as well as their values. The tool
    // folders come before the inherited PATH and therefore win a lookup.
    EXPECT_EQ(command.env, (Env{{"PYTHONPATH", resources_},
                                {"PYTHONDONTWRITEBYTECODE", "1"},
                                {"PYTHONNOUSERSITE", "1"},
                                {"PATH",
                                 "/Users/me/go/bin:/Users/me/.local/bin:/opt/homebrew/bin:"
                                 "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"}}));
}

// The flag belongs to the module, so it follows the module name and precedes the caller's own
// arguments.
TEST_F(Discovery, DemoComesRightAfterTheModule) {
    const auto command = python_command("tovin.web", true, {"--port", "0", "--no-open"});
    EXPECT_EQ(command.args,
              (std::vector<std::string>{"-m", "tovin.web", "--demo", "--port", "0", "--no-open"}));
}

// Returns the first match, or a marker text that differs from the expected values, so an absent
// variable shows up clearly in a failure.
std::string env_value(const platform::Command& command, const std::string& name) {
    for (const auto& [key, value] : command.env) {
        if (key == name) {
            return value;
        }
    }
    return "(missing)";
}

// The project folder always comes first. Unset, empty and non-UTF-8 values add nothing, not even a
// colon, since Python reads an empty entry as the current folder.
TEST_F(Discovery, PythonPathKeepsOnlyAUsableInheritedValue) {
    struct Case {
        std::optional<std::string> inherited;
        std::string expected_suffix;
    } cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"\xff/lib", ""},
        {"/opt/lib:/more", ":/opt/lib:/more"},
    };
    for (const auto& c : cases) {
        ScopedEnv inherited("PYTHONPATH", c.inherited);
        EXPECT_EQ(env_value(python_command("tovin.cli", false, {}), "PYTHONPATH"),
                  resources_ + c.expected_suffix)
            << c.inherited.value_or("(unset)");
    }
}

// HOME is joined as plain text. Unset HOME counts as "/", which leads to "//go/bin", while empty
// HOME gives "/go/bin". An empty PATH is kept and leaves a trailing colon, but an unset or
// non-UTF-8 PATH is replaced by "/usr/bin:/bin". Invalid bytes in HOME are replaced and do not
// cause it to be dropped.
TEST_F(Discovery, PathIsBuiltFromHomeAndTheInheritedPath) {
    const std::string tools = "/.local/bin:/opt/homebrew/bin:/usr/local/bin:";
    struct Case {
        std::optional<std::string> home, path;
        std::string expected;
    } cases[] = {
        {std::nullopt, "/bin", "//go/bin:/" + tools + "/bin"},
        {"", "/bin", "/go/bin:" + tools + "/bin"},
        {"/h", "", "/h/go/bin:/h" + tools},
        {"/h", std::nullopt, "/h/go/bin:/h" + tools + "/usr/bin:/bin"},
        {"/h", "/x\xff", "/h/go/bin:/h" + tools + "/usr/bin:/bin"},
        {"/h\xff", "/bin", "/h" + kReplacement + "/go/bin:/h" + kReplacement + tools + "/bin"},
    };
    for (const auto& c : cases) {
        ScopedEnv home("HOME", c.home);
        ScopedEnv path("PATH", c.path);
        EXPECT_EQ(env_value(python_command("tovin.cli", false, {}), "PATH"), c.expected)
            << c.home.value_or("(unset)") << " / " << c.path.value_or("(unset)");
    }
}

TEST_F(Discovery, ByteProjectFolderIsTextOnlyInPythonPath) {
    // Moves the bundle under a folder whose name is not valid UTF-8. The working folder keeps the
    // raw bytes, so it still names the real folder, while PYTHONPATH holds the replaced text.
    place_bundle("Apps\xff");
    const auto command = python_command("tovin.cli", false, {});
    EXPECT_EQ(command.cwd, resources_);
    EXPECT_EQ(env_value(command, "PYTHONPATH"), lossy_utf8(resources_));
    // Confirms that the two forms really differ; otherwise the checks above could not tell them
    // apart.
    EXPECT_NE(lossy_utf8(resources_), resources_);
}

TEST_F(Discovery, MissingMarkerMovesPythonPathAndWorkingFolderHome) {
    // The bundle stops counting as the project folder once its marker is gone, and both values
    // must move together.
    fs::remove(resources_ + "/tovin/web.py");
    const auto command = python_command("tovin.cli", false, {});
    EXPECT_EQ(command.cwd, tmp_ / "home/tovin");
    EXPECT_EQ(env_value(command, "PYTHONPATH"), tmp_ / "home/tovin");
}

}  // namespace
}  // namespace tovin_desktop
