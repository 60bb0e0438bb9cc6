#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace quorvel {

// The program's own pictures: small symbols drawn as SVG and tinted when drawn, the callbook
// logo and the application icon. They look the same on every desktop.
namespace Icons {

enum class Symbol { gear, copy, antenna, checkmark, globe, filter, filterFill };

// The symbol in one colour at a logical size, for a device pixel ratio; cached.
QPixmap symbol(Symbol symbol, const QColor &tint, QSize size, qreal devicePixelRatio);
QIcon icon(Symbol symbol, const QColor &tint);
// The callbook logo, scaled into size keeping its proportions.
QPixmap callbookLogo(QSize size, qreal devicePixelRatio);
QIcon applicationIcon();

} // namespace Icons

} // namespace quorvel
