#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace quorvel {

// Where a map window opens so that the main window's table stays in reach: beside the main
// window, on its right where the screen's available area has room for the whole map, else on
// its left; level with the main window's top, moved down or up as far as needed to stay on the
// screen. Nothing when neither side has room (the map is then centred).
std::optional<QPoint> besideMainWindow(const QRect &mainFrame, const QSize &mapFrame, const QRect &available);

} // namespace quorvel
