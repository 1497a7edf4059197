/*
 * Builds the object describing the running executable's bundle and shares it through one
 * mutex-guarded slot. The bundle data is worked out once, at construction, and the string getters
 * make a new NSString from it at each call. The testing override empties the slot, so the next
 * mainBundle call builds afresh.
 */
#include "platform/foundation/ns_bundle.hpp"

#include <mutex>
#include <utility>

#include "platform/foundation/bundle_layout.hpp"
#include "platform/objc/builtin_class.hpp"

namespace platform::foundation {
namespace {

struct MainBundleSlot {
    std::mutex mutex;
    // Empty means that the running executable's own path is used.
    std::filesystem::path override_executable;
    NSBundle* bundle = nullptr;  // one reference owned by the slot
};

MainBundleSlot& main_bundle_slot() {
    static MainBundleSlot* slot = new MainBundleSlot();  // lives as long as the process
    return *slot;
}

NSString* string_of(const std::string& text) {
    // Paths and identifiers are not always valid UTF-8; keep what can be kept.
    return new NSString(replace_invalid_utf8(text));
}

}  // namespace

objc::Class NSBundle::objc_class() {
    static objc::Class cls =
        objc::define_builtin_class<NSBundle>("NSBundle", objc::nsobject_class());
    return cls;
}

NSBundle* NSBundle::for_executable(std::filesystem::path executable) {
    auto* bundle = new NSBundle();
    bundle->contents_ = bundle_contents_folder(executable);
    bundle->identifier_ = bundle_identifier_for_executable(executable);
    // The path is moved last because both lookups above still read it.
    bundle->executable_ = std::move(executable);
    return bundle;
}

NSBundle* NSBundle::mainBundle() {
    MainBundleSlot& slot = main_bundle_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.bundle == nullptr) {
        slot.bundle = for_executable(slot.override_executable.empty() ? running_executable_path()
                                                                      : slot.override_executable);
    }
    // The caller's reference is added to the slot's own while the lock is held; otherwise an
    // override on another thread could release the object first.
    objc::objc_retain(slot.bundle);
    return slot.bundle;
}

void NSBundle::set_main_executable_for_testing(std::filesystem::path executable) {
    MainBundleSlot& slot = main_bundle_slot();
    NSBundle* previous = nullptr;
    {
        std::lock_guard lock(slot.mutex);
        slot.override_executable = std::move(executable);
        previous = std::exchange(slot.bundle, nullptr);
    }
    // Released outside the lock, so a destructor never runs while the slot is held.
    objc::objc_release(previous);
}

NSString* NSBundle::bundleIdentifier() const {
    return identifier_ ? string_of(*identifier_) : nullptr;
}

NSString* NSBundle::executablePath() const {
    return string_of(executable_.string());
}

NSString* NSBundle::resourcePath() const {
    return contents_ ? string_of((*contents_ / "Resources").string()) : nullptr;
}

}  // namespace platform::foundation
