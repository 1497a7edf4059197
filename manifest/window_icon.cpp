#include "manifest/window_icon.hpp"

// Defined by the generated assembly that embeds the decoded icon.
extern "C" const std::uint8_t tovin_window_icon_rgba[manifest::kWindowIconBytes];

namespace manifest {

framework::Icon default_window_icon() {
    return framework::Icon{
        .rgba = std::span<const std::uint8_t>(tovin_window_icon_rgba, kWindowIconBytes),
        .width = kWindowIconSide,
        .height = kWindowIconSide,
    };
}

}  // namespace manifest
