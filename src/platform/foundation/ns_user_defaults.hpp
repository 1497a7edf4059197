#pragma once
// NSUserDefaults: one property list per domain, $XDG_CONFIG_HOME/<domain>.plist (else
// $HOME/.config/<domain>.plist).
//
// The file is read once, when the object is made; another process's later writes are not seen
// until the next launch (the application runs once per user session, and macOS caches the same
// way). Every set writes the whole domain at once: a temporary file in the same folder is
// written, flushed to disk and renamed over the old one, so a process killed at any moment
// leaves either the old or the new file, never a torn one. A file that cannot be read or parsed
// reads as empty and stays untouched until the next set replaces it.
//
// Safe from any thread: each object guards its domain with its own mutex. Writing failures are
// not reported; the values stay set in memory.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/ns_string.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::foundation {

class NSUserDefaults : public objc::Object {
  public:
    static objc::Class objc_class();

    // The domain of the application (retained): its bundle identifier, else its executable's
    // file name. One object per process.
    static NSUserDefaults* standardUserDefaults();
    // A new object for another domain (retained); nullptr when `suite` is not a plain file name
    // (empty, ".", "..", or containing "/" or a NUL).
    static NSUserDefaults* initWithSuiteName(NSString* suite);

    // The stored string or number (retained), or nullptr when absent or of another kind.
    objc::id objectForKey(NSString* key);
    // false when absent; a boolean as stored; a number when non-zero; a string by NSString's
    // boolValue ("YES", "true", "1" are true).
    bool boolForKey(NSString* key);
    // 0 when absent; a boolean as 0/1; a real truncated; a string by its leading integer.
    std::int64_t integerForKey(NSString* key);
    void setBool_forKey(bool value, NSString* key);
    void setInteger_forKey(std::int64_t value, NSString* key);
    // Stores an NSString or NSNumber; nil removes the key; other objects are ignored.
    void setObject_forKey(objc::id value, NSString* key);
    void removeObjectForKey(NSString* key);
    // Every set is already on disk; kept for callers written against macOS. Always true.
    bool synchronize() { return true; }

    const std::string& domain() const noexcept { return domain_; }
    const std::filesystem::path& file() const noexcept { return file_; }

    NSUserDefaults() : Object(objc_class()) {}
    ~NSUserDefaults();

  private:
    static NSUserDefaults* for_domain(std::string domain);
    void load_locked();
    void store_value_locked(std::string_view key, void* node);  // takes a plist node or nullptr
    void write_locked();

    std::mutex mutex_;
    std::string domain_;
    std::filesystem::path file_;
    void* values_ = nullptr;  // plist dictionary; owned
    bool loaded_ = false;
};

// Domain of the standard defaults: the main bundle's identifier when present and not empty,
// else the executable's file name.
std::string standard_defaults_domain();
// $XDG_CONFIG_HOME/<domain>.plist, else $HOME/.config/<domain>.plist (a relative
// XDG_CONFIG_HOME is ignored, as the XDG base directory spec says).
std::filesystem::path defaults_file_for_domain(std::string_view domain);

}  // namespace platform::foundation
