/*
 * The directory lives exactly as long as its object: the constructor makes it, the destructor
 * deletes it. A separate helper puts files below it, creating parent folders on the way.
 */
#pragma once
// A fresh folder under /tmp for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace platform_test {

class TempFolder {
  public:
    TempFolder() {
        // mkdtemp writes the final name over the X's in place, so it needs a mutable buffer.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tovin-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        // remove_all has to list and unlink inside the folder, so the owner's rights come back
        // first, in case a test took them away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& file, std::string_view data) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace platform_test
