/*
 * Answers where the running program lies, from the path set by a test or else from the kernel's
 * /proc link; the mutex guards the override, which both public functions touch.
 */
#include "main/launcher/executable_path.hpp"

#include <unistd.h>

#include <mutex>
#include <vector>

namespace tovin_desktop {
namespace {

std::mutex override_mutex;
std::optional<std::string> override_path;

std::optional<std::string> read_link(const char* link) {
    std::vector<char> buffer(256);
    while (true) {
        const ssize_t length = ::readlink(link, buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        // readlink cuts off silently and adds no terminator, so a full buffer may hide a longer
        // path: 256 bytes returned means another try with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::optional<std::string> current_executable() {
    {
        std::lock_guard lock(override_mutex);
        if (override_path) {
            return override_path;
        }
    }
    return read_link("/proc/self/exe");
}

void set_executable_path_for_testing(std::optional<std::string> path) {
    std::lock_guard lock(override_mutex);
    override_path = std::move(path);
}

}  // namespace tovin_desktop
