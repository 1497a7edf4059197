/*
 * Checks how a notification payload and its context become the arguments of a D-Bus Notify call.
 * The tests compare the built fields directly, or turn them into a GVariant and compare its
 * printed text, which pins order, types and hints in one string. Markup escaping, optional hints
 * and text that D-Bus cannot carry are covered in turn.
 */
#include "platform/user_notifications/notify_arguments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace un = platform::un;

namespace {

// A new GVariant starts with a floating reference. Sinking it makes that reference ours, so the
// single unref at the end frees it. Printing without type annotations keeps the expected strings
// short.
std::string printed(const un::NotifyArguments& arguments) {
    GVariant* variant = g_variant_ref_sink(un::notify_arguments_variant(arguments));
    gchar* text = g_variant_print(variant, FALSE);
    std::string result(text);
    g_free(text);
    g_variant_unref(variant);
    return result;
}

TEST(NotifyArguments, BodyIsEscapedOnlyForServersThatReadMarkup) {
    const struct {
        const char* body;
        bool markup;
        const char* sent;
    } cases[] = {
        {"a < b && c > d", true, "a &lt; b &amp;&amp; c &gt; d"},
        {"<b>bold</b>", true, "&lt;b&gt;bold&lt;/b&gt;"},
        {"&amp;", true, "&amp;amp;"},  // already escaped text is shown as typed
        {"a < b && c > d", false, "a < b && c > d"},
        {"\"quotes\" 'stay'", true, "\"quotes\" 'stay'"},
    };
    for (const auto& c : cases) {
        un::NotifyContext context;
        context.body_markup = c.markup;
        // The payload fields are title, body, sound and the id to replace, in that order.
        EXPECT_EQ(un::build_notify_arguments({"t", c.body, false, 0}, context).body, c.sent)
            << c.body;
    }
}

TEST(NotifyArguments, CarryTheDefaultActionSoundAndDesktopEntry) {
    un::NotifyContext context;
    context.desktop_entry = "dev.tovin.desktop";
    context.app_icon = "/opt/Tovin.app/Contents/Resources/icon.png";
    // The 7 must come out as the second argument, the id to replace. The final -1 leaves the
    // display time to the server.
    const auto arguments = un::build_notify_arguments({"标题", "正文", true, 7}, context);
    EXPECT_EQ(printed(arguments),
              "('Tovin', 7, '/opt/Tovin.app/Contents/Resources/icon.png', '标题', '正文', "
              "['default', '打开'], {'sound-name': <'message-new-instant'>, 'suppress-sound': "
              "<false>, 'desktop-entry': <'dev.tovin.desktop'>}, -1)");
}

TEST(NotifyArguments, SilentAndWithoutBundleThereAreNoHints) {
    un::NotifyContext context;
    context.desktop_entry = "";  // an empty identifier names no desktop entry
    const auto arguments = un::build_notify_arguments({"t", "b", false, 0}, context);
    EXPECT_TRUE(arguments.hints.empty());
    EXPECT_EQ(printed(arguments), "('Tovin', 0, '', 't', 'b', ['default', '打开'], {}, -1)");
}

TEST(NotifyArguments, TextsTheBusCannotCarryAreMadeSafe) {
    // D-Bus strings hold neither NUL nor invalid UTF-8; g_variant_new_string would abort on them.
    EXPECT_EQ(un::dbus_safe_text(std::string_view("a\0b", 3)),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(un::dbus_safe_text("x\xFFy"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(un::dbus_safe_text("正常"), "正常");
    const auto arguments = un::build_notify_arguments(
        {std::string("t\0t", 3), std::string("b\0b", 3), false, 0}, un::NotifyContext{});
    EXPECT_EQ(arguments.summary, "t\xEF\xBF\xBDt");
    EXPECT_EQ(arguments.body,
              "b\xEF\xBF\xBD"
              "b");
    EXPECT_NO_FATAL_FAILURE(printed(arguments));
}

}  // namespace
