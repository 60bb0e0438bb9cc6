/*
 * Copies a base font and sets its size in pixels, which replaces the point size but keeps the
 * family.
 */
#include "Theme.h"

#include <QApplication>
#include <QFontDatabase>

namespace quorvel::Theme {

QFont font(int pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace quorvel::Theme
