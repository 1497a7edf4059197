#pragma once
// NSBundle: the main bundle of the running executable and its identifier.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/ns_string.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::foundation {

class NSBundle : public objc::Object {
  public:
    static objc::Class objc_class();

    // The bundle of the running executable (retained). One object per process, made at the
    // first call (any thread); never nullptr.
    static NSBundle* mainBundle();

    // Makes mainBundle describe `executable` instead of /proc/self/exe; an empty path goes back.
    // The next mainBundle call builds a new object; objects already handed out keep their data.
    static void set_main_executable_for_testing(std::filesystem::path executable);

    // CFBundleIdentifier (retained), or nullptr when the executable lies in no bundle or the
    // bundle names none. An empty identifier is answered as an empty string.
    NSString* bundleIdentifier() const;
    // The executable's path (retained).
    NSString* executablePath() const;
    // Contents/Resources of the bundle (retained), or nullptr outside a bundle.
    NSString* resourcePath() const;

    // The same without Objective-C objects, for C++ callers.
    const std::optional<std::string>& identifier() const noexcept { return identifier_; }
    const std::filesystem::path& executable() const noexcept { return executable_; }
    const std::optional<std::filesystem::path>& contents() const noexcept { return contents_; }

    NSBundle() : Object(objc_class()) {}

  private:
    static NSBundle* for_executable(std::filesystem::path executable);

    std::filesystem::path executable_;
    std::optional<std::filesystem::path> contents_;
    std::optional<std::string> identifier_;
};

}  // namespace platform::foundation
