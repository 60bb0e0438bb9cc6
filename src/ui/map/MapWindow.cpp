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
    layout->addWidget(m_view, 1);
    if (footer) {
        m_footer = new QLabel(*footer, this);
        m_footer->setAccessibleName(footerName);
        m_footer->setContentsMargins(10, 5, 10, 6);
        m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_footer);
    }
    setMinimumSize(kMinimumSize);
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

void MapWindow::present(const std::optional<QPoint> &topLeft)
{
    if (topLeft) {
        move(*topLeft);
    } else if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

} // namespace quorvel
