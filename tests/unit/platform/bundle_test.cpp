/*
 * Checks how a bundle identifier is derived from where an executable lies, and how the
 * process-wide main bundle answers from the same folder layout. The table test writes an
 * executable and a property list into a fresh temporary folder for each case, then asks a free
 * function for the identifier. The other test steers the main bundle through a testing hook, reads
 * it, and clears the hook with an empty path so that the running binary counts again.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/bundle_layout.hpp"
#include "platform/foundation/ns_bundle.hpp"
#include "platform/objc/retained.hpp"
#include "temp_folder.hpp"

namespace foundation = platform::foundation;
using platform::objc::Retained;
using platform_test::TempFolder;
using platform_test::write_file;

namespace {

// The entries are pasted in unescaped, so callers pass finished key and value markup. An unclosed
// tag in them would break the whole document.
std::string xml_info(std::string_view entries) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)") +
           std::string(entries) + "</dict></plist>\n";
}

// Each string node belongs to the dictionary once it is set, so freeing the root frees them too.
// The buffer from plist_to_bin is separate and is copied with its length, because binary data may
// hold NUL bytes.
std::string binary_info(const char* identifier) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string(identifier));
    plist_dict_set_item(root, "CFBundleName", plist_new_string("Tovin"));
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    std::string result(data, length);
    std::free(data);
    plist_free(root);
    return result;
}

struct BundleCase {
    const char* name;
    const char* executable;  // relative to the fixture folder
    const char* info_plist;  // relative to the fixture folder; nullptr for none
    // Written only when info_plist is not null.
    std::string info;
    // nullopt means that no identifier is found, while an empty string means one is present but
    // empty. The comparison keeps the two apart.
    std::optional<std::string> identifier;
};

TEST(BundleIdentifier, ComesFromContentsInfoPlistOfTheBundle) {
    const std::string ident = "<key>CFBundleIdentifier</key><string>dev.tovin.desktop</string>";
    const BundleCase cases[] = {
        {"xml", "Tovin.app/Contents/MacOS/tovin-desktop", "Tovin.app/Contents/Info.plist",
         xml_info(ident), "dev.tovin.desktop"},
        {"binary", "Tovin.app/Contents/MacOS/tovin-desktop", "Tovin.app/Contents/Info.plist",
         binary_info("dev.tovin.binary"), "dev.tovin.binary"},
        {"empty identifier is present", "Tovin.app/Contents/MacOS/tovin-desktop",
         "Tovin.app/Contents/Info.plist",
         xml_info("<key>CFBundleIdentifier</key><string></string>"), ""},
        {"raw executable", "bin/tovin-desktop", "bin/Info.plist", xml_info(ident), std::nullopt},
        {"MacOS outside Contents", "Tovin.app/MacOS/tovin-desktop", "Tovin.app/Info.plist",
         xml_info(ident), std::nullopt},
        {"no Info.plist", "Tovin.app/Contents/MacOS/tovin-desktop", nullptr, "", std::nullopt},
        {"no identifier key", "Tovin.app/Contents/MacOS/tovin-desktop",
         "Tovin.app/Contents/Info.plist", xml_info("<key>CFBundleName</key><string>T</string>"),
         std::nullopt},
        {"identifier not a string", "Tovin.app/Contents/MacOS/tovin-desktop",
         "Tovin.app/Contents/Info.plist",
         xml_info("<key>CFBundleIdentifier</key><integer>3</integer>"), std::nullopt},
        {"unparsable", "Tovin.app/Contents/MacOS/tovin-desktop", "Tovin.app/Contents/Info.plist",
         "<plist><dict><key>CFBundleIdentifier", std::nullopt},
    };
    for (const BundleCase& c : cases) {
        // A new folder for each case keeps an Info.plist from an earlier case out of the one that
        // expects none.
        TempFolder folder;
        write_file(folder.path() / c.executable, "#!/bin/sh\n");
        if (c.info_plist != nullptr)
            write_file(folder.path() / c.info_plist, c.info);
        EXPECT_EQ(foundation::bundle_identifier_for_executable(folder.path() / c.executable),
                  c.identifier)
            << c.name;
    }
}

TEST(NSBundle, MainBundleFollowsTheExecutable) {
    TempFolder folder;
    const auto executable = folder.path() / "Tovin.app/Contents/MacOS/tovin-desktop";
    write_file(executable, "");
    write_file(folder.path() / "Tovin.app/Contents/Info.plist",
               xml_info("<key>CFBundleIdentifier</key><string>dev.tovin.desktop</string>"));

    // The hook is set before mainBundle() is asked. The inner scope then drops its references
    // before the path changes again.
    foundation::NSBundle::set_main_executable_for_testing(executable);
    {
        Retained<foundation::NSBundle> bundle(foundation::NSBundle::mainBundle());
        Retained<foundation::NSString> identifier(bundle->bundleIdentifier());
        ASSERT_TRUE(identifier);
        EXPECT_EQ(identifier->view(), "dev.tovin.desktop");
        Retained<foundation::NSString> resources(bundle->resourcePath());
        // The test creates no Resources folder, so this path must come from the layout alone and
        // not from a look at the disk.
        EXPECT_EQ(resources->view(), (folder.path() / "Tovin.app/Contents/Resources").string());
        // One object per process.
        Retained<foundation::NSBundle> again(foundation::NSBundle::mainBundle());
        EXPECT_EQ(again.get(), bundle.get());
    }

    // The test binary itself is a raw executable.
    foundation::NSBundle::set_main_executable_for_testing({});
    // With the hook cleared, a bundle object still exists, but it has neither identifier nor
    // resource path, and its executable is the running one.
    Retained<foundation::NSBundle> bundle(foundation::NSBundle::mainBundle());
    EXPECT_FALSE(Retained<foundation::NSString>(bundle->bundleIdentifier()));
    EXPECT_FALSE(Retained<foundation::NSString>(bundle->resourcePath()));
    EXPECT_EQ(bundle->executable(), foundation::running_executable_path());
}

}  // namespace
