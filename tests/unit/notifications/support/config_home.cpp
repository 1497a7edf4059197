// Every test process keeps its user defaults in a folder of its own. Child
// processes of a test (death tests re-run the binary) share their parent's
// folder and leave its removal to the parent.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kOwnerVariable = "TOVIN_NOTIFICATION_TESTS_CONFIG_HOME";

struct ConfigHome {
    ConfigHome() {
        if (const char* inherited = getenv(kOwnerVariable)) {
            setenv("XDG_CONFIG_HOME", inherited, 1);
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tovin-notification-tests-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            owned = pattern;
            setenv(kOwnerVariable, owned.c_str(), 1);
            setenv("XDG_CONFIG_HOME", owned.c_str(), 1);
        }
    }
    ~ConfigHome() {
        std::error_code ignored;
        if (!owned.empty()) {
            std::filesystem::remove_all(owned, ignored);
        }
    }
    std::string owned;
};

const ConfigHome config_home;

}  // namespace
