/*
 * Creates folders one path component at a time and swaps file contents through a temporary
 * sibling. The replacement runs strictly as write, flush, close, rename, then folder flush; a
 * failure in one of the first four goes through a shared cleanup step. Error texts are built from
 * errno, and a failing folder flush is ignored.
 */
#include "platform/foundation/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::foundation {
namespace {

std::string failure(std::string_view step, const std::filesystem::path& path) {
    return std::string(step) + " " + path.string() + ": " + std::strerror(errno);
}

class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() { close_now(); }
    int get() const { return fd_; }
    int close_now() {
        if (fd_ < 0)
            return 0;
        // The member becomes -1 before close runs, so a later call or the destructor cannot close
        // a descriptor number that has since been reused.
        return ::close(std::exchange(fd_, -1));
    }

  private:
    int fd_;
};

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may accept only part of the data: with 4 of 10 bytes taken, the next round sends
        // the other 6.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        // For /a/b the calls are /, /a and /a/b; EEXIST lets the components already there pass.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected(failure("cannot create", partial));
        }
    }
    return {};
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& file,
                                                         std::string_view data) {
    const std::filesystem::path folder = file.parent_path();
    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FdCloser fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return std::unexpected(failure("cannot create a temporary file in", folder));
    const std::filesystem::path temporary(name.data());
    auto fail = [&](std::string_view step) {
        // The text comes first, since close and unlink may overwrite errno.
        std::string text = failure(step, temporary);
        fd.close_now();
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(text));
    };
    if (!write_all(fd.get(), data))
        return fail("cannot write");
    if (::fsync(fd.get()) != 0)
        return fail("cannot flush");
    if (fd.close_now() != 0)
        return fail("cannot close");
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return fail("cannot rename");
    // The rename itself reaches the disk only with the folder.
    FdCloser dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

}  // namespace platform::foundation
