/*
 * Turns the first three 16-bit channels into an 8-bit QColor, clamping larger values: 0xFFFF gives
 * 255 and 0x8000 gives 128.
 */
#include "Parvelle/Platform/TrayPresence.h"

namespace Parvelle::TrayColors {

std::optional<QColor> foreground(std::span<const std::uint32_t> values) {
    if (values.size() < 3) return std::nullopt;
    auto channel = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 0xFFFF) >> 8); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

}  // namespace Parvelle::TrayColors
