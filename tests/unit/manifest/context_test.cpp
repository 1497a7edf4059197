/*
 * Checks the application context that build_context assembles around the embedded asset table:
 * settings, package data, command permissions, pages and window icon. Each test gets its own
 * context from the fixture and compares it with fixed values. The icon is also compared with a
 * fresh decoding of the PNG file, and a separate test covers a version text that ends the process.
 */
#include "manifest/context.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "manifest/window_icon.hpp"
#include "url/url.hpp"

namespace {

class ContextTest : public ::testing::Test {
  protected:
    // googletest creates a new fixture object for each test, so this initializer runs again every
    // time and no test sees another's changes.
    framework::AppContext context = manifest::build_context(manifest::build_asset_table());
};

TEST_F(ContextTest, ConfigurationCarriesTheBuildValuesAndLeavesRunTimeSettingsOff) {
    const framework::AppSettings& config = context.config;
    EXPECT_EQ(config.product_name, "Tovin");
    EXPECT_EQ(config.version, "0.3.1");
    EXPECT_EQ(config.identifier, TOVIN_TEST_BUNDLE_IDENTIFIER);
    EXPECT_EQ(config.frontend_dist, "loading");
    EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/icon.png", "icons/icon.icns"}));

    // From here on the settings are expected to be empty or off, so a build value that slips into
    // one of them shows up here.
    EXPECT_TRUE(config.windows.empty());
    EXPECT_FALSE(config.security.csp.has_value());
    EXPECT_FALSE(config.security.dev_csp.has_value());
    EXPECT_TRUE(config.security.headers.empty());
    EXPECT_TRUE(config.security.capabilities.empty());
    EXPECT_FALSE(config.security.dangerous_disable_asset_csp_modification);
    EXPECT_FALSE(config.security.asset_protocol_enabled);
    EXPECT_TRUE(config.security.asset_protocol_scope.empty());
    EXPECT_EQ(config.security.pattern, framework::PagePattern::Plain);
    EXPECT_FALSE(config.security.freeze_prototype);
    EXPECT_FALSE(config.tray_icon);
    EXPECT_FALSE(config.macos_private_api);
    EXPECT_FALSE(config.with_global_api);
    EXPECT_FALSE(config.enable_gtk_app_id);
    EXPECT_FALSE(config.dev_url.has_value());
    EXPECT_TRUE(config.plugins.empty());
}

TEST_F(ContextTest, PackageInformation) {
    const framework::AppPackageInfo& info = context.package_info;
    EXPECT_EQ(info.name, "Tovin");
    // The last two fields are the pre-release and build parts; when both are empty, to_string adds
    // nothing after 0.3.1.
    EXPECT_EQ(info.version, (framework::SemVer{0, 3, 1, "", ""}));
    EXPECT_EQ(info.version.to_string(), "0.3.1");
    EXPECT_EQ(info.package_name, "tovin-desktop");
    // Empty texts, not absent ones.
    EXPECT_NE(info.authors.data(), nullptr);
    EXPECT_TRUE(info.authors.empty());
    EXPECT_NE(info.description.data(), nullptr);
    EXPECT_TRUE(info.description.empty());
}

TEST_F(ContextTest, OptionalFieldsAndEmbeddedPages) {
    EXPECT_FALSE(context.app_icon.has_value());
    EXPECT_FALSE(context.plugin_page_scripts.has_value());
    // Fatal on purpose, because the next line goes through the pointer.
    ASSERT_NE(context.assets, nullptr);
    const auto page = context.assets->get_asset("/index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->size(), 444u);
}

TEST_F(ContextTest, RefusesEveryCommandBeforeACapabilityIsAdded) {
    // Guarding must be on even though no capability exists yet; the refusals below then apply to
    // local and remote callers alike.
    EXPECT_TRUE(context.authority.app_commands_guarded());
    const auto loading = url::parse("tovin://localhost/index.html");
    const auto gateway = url::parse("http://127.0.0.1:4310/");
    // Both addresses must have parsed before they are dereferenced in the table below.
    ASSERT_TRUE(loading && gateway);
    const framework::CallContext callers[] = {
        {"loading", "loading", *loading, framework::PageOrigin::Local},
        {"main", "main", *gateway, framework::PageOrigin::Remote},
    };
    for (const auto& caller : callers) {
        for (std::string_view command :
             {"notification_status", "notification_post", "notification_take_target"}) {
            const auto result = context.authority.check(command, caller);
            ASSERT_FALSE(result.has_value()) << command;
            EXPECT_EQ(result.error().message,
                      "Command " + std::string(command) + " not allowed by ACL");
        }
    }
}

TEST_F(ContextTest, WindowIconIsTheDecodedBundleIconInPlace) {
    ASSERT_TRUE(context.default_window_icon.has_value());
    const framework::Icon& icon = *context.default_window_icon;
    EXPECT_EQ(icon.width, 1024u);
    EXPECT_EQ(icon.height, 1024u);
    // 1024 by 1024 pixels of 4 bytes each make 4,194,304.
    ASSERT_EQ(icon.rgba.size(), 4'194'304u);
    // The context refers to the embedded pixels rather than a copy.
    EXPECT_EQ(icon.rgba.data(), manifest::default_window_icon().rgba.data());

    // Pixels are stored row by row as red, green, blue and alpha, so alpha is the fourth byte. For
    // (512, 512) that is (512 * 1024 + 512) * 4 + 3 = 2,099,203.
    const auto alpha = [&icon](std::size_t x, std::size_t y) {
        return icon.rgba[(y * icon.width + x) * 4 + 3];
    };
    // The four corners are transparent and the centre is opaque.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(1023, 0), 0);
    EXPECT_EQ(alpha(0, 1023), 0);
    EXPECT_EQ(alpha(1023, 1023), 0);
    EXPECT_EQ(alpha(512, 512), 255);

    png_image image{};
    // libpng's simplified interface wants the version set before the first call. The format is
    // chosen after the header is read and before PNG_IMAGE_SIZE, which computes the buffer size
    // from it.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, TOVIN_TEST_ICON_PNG));
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    // Passing both end iterators makes a difference in length count as a mismatch too.
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), icon.rgba.begin(), icon.rgba.end()));
}

TEST(PackageVersion, TextThatIsNoSemanticVersionIsFatal) {
    // The parse ends the process, so googletest runs it in a child process and matches the exit
    // code and standard error there. "0.3" has no patch number, hence the complaint about the end
    // of input.
    EXPECT_EXIT(manifest::parse_package_version("0.3"), ::testing::ExitedWithCode(101),
                "0\\.3.*not a semantic version.*unexpected end of input");
}

}  // namespace
