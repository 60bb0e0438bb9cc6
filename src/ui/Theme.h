#pragma once

#include "matching/MatchRowStyle.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace quorvel::Theme {

// The match table has a fixed light look whatever the desktop theme: white background, black
// text, rows coloured by what the station last did.
inline QColor rowColor(MatchRowStyle style)
{
    switch (style) {
    case MatchRowStyle::gray:
        return QColor::fromRgbF(0.78f, 0.78f, 0.78f);
    case MatchRowStyle::green:
        return QColor::fromRgbF(0.39f, 1.0f, 0.38f);
    case MatchRowStyle::red:
        return QColor::fromRgbF(1.0f, 0.38f, 0.4f);
    case MatchRowStyle::white:
        break;
    }
    return Qt::white;
}

inline const QColor kCellText = Qt::black;
inline const QColor kSeparator = Qt::black;
inline const QColor kSelectionFrame = QColor::fromRgbF(0, 0, 0, 0.45f);
inline const QColor kDistanceLink = QColor::fromRgbF(0.05f, 0.19f, 0.45f);
// The locator colour of the legend and the new-locator badge.
inline const QColor kLocator = QColor::fromRgbF(0.41f, 0.45f, 0.23f);
// The toolkit's system colours, as the desktop conventions of the Apple platform name them.
inline const QColor kSystemRed = QColor(255, 59, 48);
inline const QColor kSystemOrange = QColor(255, 149, 0);
inline const QColor kSystemGreen = QColor(40, 167, 69);
inline const QColor kSystemBlue = QColor(0, 122, 255);
inline const QColor kSecondaryIcon = QColor(0, 0, 0, 128);

constexpr int kRowHeight = 30;
constexpr int kHeaderHeight = 44;

// The colour of secondary text: a note, a status line.
inline QColor secondaryText(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// A font of the given pixel size and weight, based on the application font or the fixed one.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);

} // namespace quorvel::Theme
