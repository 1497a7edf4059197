/*
 * Serves user defaults from an in-memory property list backed by one XML file per domain. The
 * domain picks the file, the first access reads it, and a set writes the whole dictionary back at
 * once. Readers and setters meet in values_ under mutex_: objectForKey and the setters take the
 * lock, then call the helpers ending in _locked, which expect it to be held. boolForKey and
 * integerForKey convert what objectForKey returns, and removal is a set without a value.
 */
#include "platform/foundation/ns_user_defaults.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/atomic_file.hpp"
#include "platform/foundation/bundle_layout.hpp"
#include "platform/foundation/ns_bundle.hpp"
#include "platform/foundation/ns_number.hpp"
#include "platform/foundation/plist_file.hpp"
#include "platform/objc/builtin_class.hpp"

namespace platform::foundation {
namespace {

std::filesystem::path home_folder() {
    // An empty HOME counts as unset; the user database is asked next, and the root folder is the
    // last resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        // pw_dir points into `buffer`, so it must be turned into a path before the function
        // returns.
        return found->pw_dir;
    }
    return "/";
}

bool is_plain_file_name(std::string_view name) {
    // Names become file names, so a slash or a dot name could lead out of the folder. The explicit
    // length 2 keeps the NUL in the search set; a plain literal would end at it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Keys and texts travel as C strings through libplist; an embedded NUL would cut them short.
bool fits_plist_string(std::string_view text) {
    return text.find('\0') == std::string_view::npos;
}

std::string key_text(NSString* key) {
    // A null key turns into the empty text, so the setters test the pointer as well.
    return key == nullptr ? std::string() : std::string(key->view());
}

}  // namespace

std::string standard_defaults_domain() {
    NSBundle* bundle = NSBundle::mainBundle();
    std::string domain;
    // The identifier wins if it can serve as a file name; otherwise the executable's file name is
    // tried, and the fixed name covers an empty path.
    if (bundle->identifier() && !bundle->identifier()->empty() &&
        is_plain_file_name(*bundle->identifier())) {
        domain = *bundle->identifier();
    } else {
        domain = bundle->executable().filename().string();
    }
    // Released only now because identifier() and executable() return references into the bundle.
    objc::objc_release(bundle);
    return is_plain_file_name(domain) ? domain : std::string("tovin-desktop");
}

std::filesystem::path defaults_file_for_domain(std::string_view domain) {
    std::filesystem::path folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. With /cfg and the domain "a" the result is
    // /cfg/a.plist.
    if (config != nullptr && *config == '/') {
        folder = config;
    } else {
        folder = home_folder() / ".config";
    }
    return folder / (std::string(domain) + ".plist");
}

objc::Class NSUserDefaults::objc_class() {
    static objc::Class cls =
        objc::define_builtin_class<NSUserDefaults>("NSUserDefaults", objc::nsobject_class());
    return cls;
}

NSUserDefaults* NSUserDefaults::for_domain(std::string domain) {
    auto* defaults = new NSUserDefaults();
    // The file path is derived before the domain string is moved away.
    defaults->file_ = defaults_file_for_domain(domain);
    defaults->domain_ = std::move(domain);
    return defaults;
}

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    // The domain is settled at the first call; a later change of the main executable does not move
    // the standard defaults to another file.
    static NSUserDefaults* standard = for_domain(standard_defaults_domain());  // never released
    objc::objc_retain(standard);
    return standard;
}

NSUserDefaults* NSUserDefaults::initWithSuiteName(NSString* suite) {
    if (suite == nullptr || !is_plain_file_name(suite->view()))
        return nullptr;
    // Each call builds a separate object with its own copy of the values, even for a domain
    // already in use.
    return for_domain(std::string(suite->view()));
}

NSUserDefaults::~NSUserDefaults() {
    if (values_ != nullptr)
        plist_free(values_);
}

// Reads the file at most once per object. Afterwards values_ is a dictionary, empty if the file
// was missing, unparsable or had another root type, so the callers use it without a null test.
void NSUserDefaults::load_locked() {
    if (loaded_)
        return;
    // Set before the read, so a failed read is not tried again.
    loaded_ = true;
    if (auto data = read_whole_file(file_)) {
        PlistPtr root = parse_plist(*data);
        if (root && plist_get_node_type(root.get()) == PLIST_DICT)
            values_ = root.release();
    }
    if (values_ == nullptr)
        values_ = plist_new_dict();
}

// Writes the whole dictionary as XML. If it cannot be serialized or the folder cannot be created,
// the file stays as it was.
void NSUserDefaults::write_locked() {
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(values_, &xml, &length);
    if (xml == nullptr)
        return;
    // The text is copied with its explicit length, so the C buffer can be freed before the file
    // work.
    const std::string data(xml, length);
    std::free(xml);
    if (!create_private_folders(file_.parent_path()))
        return;
    // Failures are not reported (macOS reports none either); the value stays set in memory.
    (void)replace_file_atomically(file_, data);
}

// A null node removes the key, another node is stored and then belongs to the dictionary. The load
// must come first, or the write would drop the entries already in the file.
void NSUserDefaults::store_value_locked(std::string_view key, void* node) {
    load_locked();
    const std::string name(key);
    if (node == nullptr) {
        // Removing an absent key changes nothing, so the file is not rewritten.
        if (plist_dict_get_item(values_, name.c_str()) == nullptr)
            return;
        plist_dict_remove_item(values_, name.c_str());
    } else {
        plist_dict_set_item(values_, name.c_str(), node);
    }
    write_locked();
}

// Turns the stored node into a new object that the caller must release, so later changes to the
// dictionary do not affect it.
objc::id NSUserDefaults::objectForKey(NSString* key) {
    const std::string name = key_text(key);
    if (!fits_plist_string(name))
        return nullptr;
    std::lock_guard lock(mutex_);
    load_locked();
    plist_t node = plist_dict_get_item(values_, name.c_str());
    if (node == nullptr)
        return nullptr;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return NSNumber::numberWithBool(value != 0);
        }
        case PLIST_UINT: {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return NSNumber::numberWithLongLong(static_cast<std::int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return NSNumber::numberWithDouble(value);
        }
        case PLIST_STRING: {
            const auto text = plist_string(node);
            return text ? make_ns_string(*text) : nullptr;
        }
        // Arrays, dictionaries, dates and data are answered like an absent key.
        default:
            return nullptr;
    }
}

bool NSUserDefaults::boolForKey(NSString* key) {
    // objectForKey takes the lock itself, so none is held here.
    objc::id value = objectForKey(key);
    bool result = false;
    if (objc::object_isKindOfClass(value, NSNumber::objc_class())) {
        result = static_cast<NSNumber*>(value)->boolValue();
    } else if (objc::object_isKindOfClass(value, NSString::objc_class())) {
        result = static_cast<NSString*>(value)->boolValue();
    }
    objc::objc_release(value);
    return result;
}

std::int64_t NSUserDefaults::integerForKey(NSString* key) {
    objc::id value = objectForKey(key);
    std::int64_t result = 0;
    if (objc::object_isKindOfClass(value, NSNumber::objc_class())) {
        result = static_cast<NSNumber*>(value)->longLongValue();
    } else if (objc::object_isKindOfClass(value, NSString::objc_class())) {
        // Reads leading digits only: "42px" gives 42 and "abc" gives 0.
        result = std::strtoll(static_cast<NSString*>(value)->UTF8String(), nullptr, 10);
    }
    objc::objc_release(value);
    return result;
}

void NSUserDefaults::setBool_forKey(bool value, NSString* key) {
    const std::string name = key_text(key);
    if (key == nullptr || !fits_plist_string(name))
        return;
    std::lock_guard lock(mutex_);
    store_value_locked(name, plist_new_bool(value ? 1 : 0));
}

void NSUserDefaults::setInteger_forKey(std::int64_t value, NSString* key) {
    const std::string name = key_text(key);
    if (key == nullptr || !fits_plist_string(name))
        return;
    std::lock_guard lock(mutex_);
    store_value_locked(name, plist_new_uint(static_cast<std::uint64_t>(value)));
}

void NSUserDefaults::setObject_forKey(objc::id value, NSString* key) {
    const std::string name = key_text(key);
    if (key == nullptr || !fits_plist_string(name))
        return;
    // Stays null for a null value, which store_value_locked takes as a removal.
    plist_t node = nullptr;
    if (objc::object_isKindOfClass(value, NSString::objc_class())) {
        const std::string_view text = static_cast<NSString*>(value)->view();
        // Rejected before a node is created, so this return leaves nothing to free and the old
        // value in place.
        if (!fits_plist_string(text))
            return;
        node = plist_new_string(std::string(text).c_str());
    } else if (objc::object_isKindOfClass(value, NSNumber::objc_class())) {
        const auto* number = static_cast<NSNumber*>(value);
        // The kind picks the node type, so a stored boolean comes back as a boolean and not as the
        // integer 1.
        switch (number->kind()) {
            case NSNumber::Kind::Boolean:
                node = plist_new_bool(number->boolValue() ? 1 : 0);
                break;
            case NSNumber::Kind::Integer:
                node = plist_new_uint(static_cast<std::uint64_t>(number->longLongValue()));
                break;
            case NSNumber::Kind::Real:
                node = plist_new_real(number->doubleValue());
                break;
        }
    } else if (value != nullptr) {
        return;  // not a value a property list holds
    }
    std::lock_guard lock(mutex_);
    store_value_locked(name, node);
}

void NSUserDefaults::removeObjectForKey(NSString* key) {
    setObject_forKey(nullptr, key);
}

}  // namespace platform::foundation
