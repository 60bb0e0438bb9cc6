/*
 * Works out a map window's top-left corner from plain rectangles, trying the right side first and
 * then the left.
 */
#include "MapPlacement.h"

#include <algorithm>

namespace quorvel {

namespace {

// A little air between the two windows.
constexpr int kGap = 8;

} // namespace

std::optional<QPoint> besideMainWindow(const QRect &mainFrame, const QSize &mapFrame, const QRect &available)
{
    // The inner max keeps clamp's bounds in order when the map is taller than the screen; its top
    // then meets the available top.
    const int top = std::clamp(mainFrame.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - mapFrame.height()));
    const int right = mainFrame.right() + 1 + kGap;
    if (right + mapFrame.width() <= available.right() + 1)
        return QPoint(right, top);
    const int left = mainFrame.left() - kGap - mapFrame.width();
    if (left >= available.left())
        return QPoint(left, top);
    return std::nullopt;
}

} // namespace quorvel
