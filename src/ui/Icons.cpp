/*
 * Draws the SVG resources into pixmaps for a given logical size and device pixel ratio. Symbols
 * pass through render, are recoloured with the tint and land in a cache; the callbook logo takes
 * the same path without the tint, so it keeps its own colours. The caches have no lock and are
 * never emptied, so calls belong on the GUI thread, and each new tint, size or ratio adds an
 * entry.
 */
#include "Icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <tuple>

namespace quorvel::Icons {

namespace {

QString resource(Symbol symbol)
{
    switch (symbol) {
    case Symbol::gear:
        return QStringLiteral(":/ui/icons/gear.svg");
    case Symbol::copy:
        return QStringLiteral(":/ui/icons/copy.svg");
    case Symbol::antenna:
        return QStringLiteral(":/ui/icons/antenna.svg");
    case Symbol::checkmark:
        return QStringLiteral(":/ui/icons/checkmark.svg");
    case Symbol::globe:
        return QStringLiteral(":/ui/icons/globe.svg");
    case Symbol::filter:
        return QStringLiteral(":/ui/icons/filter.svg");
    case Symbol::filterFill:
        return QStringLiteral(":/ui/icons/filter-fill.svg");
    }
    return QString();
}

QImage render(const QString &file, QSize size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(file);
    // Sized in device pixels: 16 by 16 at ratio 2 gives 32 by 32.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QRectF target(QPointF(), QSizeF(image.size()));
    const QSizeF natural = renderer.defaultSize();
    // Fits the drawing in proportion and centres it: a 20 by 10 picture in 32 by 32 becomes 32 by
    // 16, starting at (0, 8). Without a natural size it fills the whole target.
    if (!natural.isEmpty()) {
        const QSizeF fitted = natural.scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    renderer.render(&painter, target);
    painter.end();
    // Set only after painting, because target is in device pixels and a painter on an image with a
    // ratio would scale it again.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace

QPixmap symbol(Symbol symbol, const QColor &tint, QSize size, qreal devicePixelRatio)
{
    // Painted buttons ask for their symbol in every repaint of the table.
    using Key = std::tuple<int, QRgb, int, int, qreal>;
    static std::map<Key, QPixmap> cache;
    const Key key{int(symbol), tint.rgba(), size.width(), size.height(), devicePixelRatio};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    QImage image = render(resource(symbol), size, devicePixelRatio);
    QPainter painter(&image);
    // SourceIn keeps the drawn coverage and replaces the colour, so only the shape of the SVG
    // counts, not its own colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The image carries its ratio by now, so the painter works in logical units: 32 pixels at
    // ratio 2 are filled as 16.
    painter.fillRect(QRectF(QPointF(), QSizeF(image.size()) / devicePixelRatio), tint);
    painter.end();
    return cache.emplace(key, QPixmap::fromImage(image)).first->second;
}

QIcon icon(Symbol which, const QColor &tint)
{
    QIcon icon;
    // Both ratios are supplied so that a high-density screen gets a sharp picture instead of an
    // enlarged one.
    for (const int side : {16, 24, 32})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(symbol(which, tint, QSize(side, side), ratio));
    return icon;
}

QPixmap callbookLogo(QSize size, qreal devicePixelRatio)
{
    static std::map<std::tuple<int, int, qreal>, QPixmap> cache;
    const std::tuple<int, int, qreal> key{size.width(), size.height(), devicePixelRatio};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    const QPixmap logo = QPixmap::fromImage(render(QStringLiteral(":/ui/icons/callbook.svg"), size, devicePixelRatio));
    return cache.emplace(key, logo).first->second;
}

QIcon applicationIcon()
{
    const QString file = QStringLiteral(":/ui/icons/org.quorvel.Quorvel.svg");
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

} // namespace quorvel::Icons
