#pragma once
// Replacing a file so that a reader, or a process killed at any moment, sees either the old or
// the new content, never a mix.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::foundation {

// Creates every missing folder of `folder` with mode 0700.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

// Writes `data` to a temporary file beside `file` (mkostemp, mode 0600), flushes it to disk,
// renames it over `file` and flushes the folder. On failure the temporary file is removed and
// `file` is left as it was. The error is a text naming the step.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& file,
                                                         std::string_view data);

}  // namespace platform::foundation
