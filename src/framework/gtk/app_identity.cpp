#include "framework/gtk/app_identity.hpp"

#include <gtk/gtk.h>

#include "framework/gtk/gobject_ptr.hpp"

namespace framework::gtk {

namespace {

void set_default_icon(const Icon& icon) {
    const std::size_t stride = static_cast<std::size_t>(icon.width) * 4;
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() < stride * icon.height) {
        return;  // not a whole picture: keep the desktop's own icon
    }
    // No destroy function: the pixels are constant data of the executable.
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(stride), nullptr, nullptr));
    gtk_window_set_default_icon(pixbuf.get());
}

}  // namespace

void apply_app_names(const AppContext& context) {
    const std::string& name =
        context.package_info.name.empty() ? context.config.product_name : context.package_info.name;
    // GLib takes the names once a process; a second application keeps them.
    static bool named = false;
    if (!name.empty() && !named) {
        named = true;
        g_set_prgname(name.c_str());
        g_set_application_name(name.c_str());
    }
}

void apply_default_icon(const AppContext& context) {
    if (context.default_window_icon) {
        set_default_icon(*context.default_window_icon);
    }
}

}  // namespace framework::gtk
