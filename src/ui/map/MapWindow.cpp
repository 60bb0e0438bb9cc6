/*
 * Builds a top-level window around a map view, with an optional footer fixed at construction and a
 * notice line that is made the first time it is needed. All three sit in one vertical layout, in
 * the order map, notice, footer, and the map takes the spare height. The placing functions move
 * the window first and then show it, so it appears where it belongs.
 */
#include "MapWindow.h"

#include "MapView.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

MapWindow::MapWindow(const QString &title, MapView *view, const std::optional<QString> &footer,
                     const QString &footerName)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      m_view(view)
{
    setWindowTitle(title);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the view to the layout makes it a child of this window, which then deletes it.
    layout->addWidget(m_view, 1);
    if (footer) {
        m_footer = new QLabel(*footer, this);
        m_footer->setAccessibleName(footerName);
        m_footer->setContentsMargins(10, 5, 10, 6);
        m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_footer);
    }
    setMinimumSize(kMinimumSize);
    // The footer's height is added so that the map still starts 540 high: a footer of 28 gives a
    // window of 820 × 568.
    resize(kMapSize.width(), kMapSize.height() + (m_footer ? m_footer->sizeHint().height() : 0));
}

void presentCentred(QWidget &window)
{
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void MapWindow::showNotice(const QString &text, const QString &name)
{
    if (!m_notice) {
        m_notice = new QLabel(this);
        m_notice->setContentsMargins(10, 5, 10, 6);
        m_notice->setWordWrap(true);
        m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The map is item 0, so index 1 puts the notice right under it and pushes a footer to
        // index 2.
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_notice);
        resize(width(), height() + m_notice->sizeHint().height());
    }
    m_notice->setText(text);
    m_notice->setAccessibleName(name);
}

void MapWindow::present(const std::optional<QPoint> &topLeft)
{
    if (!topLeft) {
        presentCentred(*this);
        return;
    }
    move(*topLeft);
    show();
    raise();
    activateWindow();
}

} // namespace quorvel
