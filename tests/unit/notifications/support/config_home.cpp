// Every test process keeps its user defaults in a folder of its own.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct ConfigHome {
    ConfigHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tovin-notification-tests-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
            setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        }
    }
    ~ConfigHome() {
        std::error_code ignored;
        if (!folder.empty()) {
            std::filesystem::remove_all(folder, ignored);
        }
    }
    std::string folder;
};

const ConfigHome config_home;

}  // namespace
