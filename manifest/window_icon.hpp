// The default window icon: the bundle icon's pixels, decoded when the program
// is built and kept where they lie in the executable's read-only data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/context.hpp"

namespace manifest {

inline constexpr std::uint32_t kWindowIconSide = 1024;
inline constexpr std::size_t kWindowIconBytes = std::size_t{kWindowIconSide} * kWindowIconSide * 4;

// Refers to the embedded pixels; nothing is copied or allocated.
framework::Icon default_window_icon();

}  // namespace manifest
