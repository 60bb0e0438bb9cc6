#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class MapView;

// Centres a window on its screen, shows it and brings it to the front as the active one.
void presentCentred(QWidget &window);

// A map in a window of its own: titled, closable, minimisable and resizable, the map filling
// it (820 × 540 at first, the window at least 520 × 320), with an optional line of text under
// the map. Closing only hides it; its owner decides when it goes.
class MapWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMapSize{820, 540};
    static constexpr QSize kMinimumSize{520, 320};

    // Takes the view; footer: the line under the map, none for a map alone.
    MapWindow(const QString &title, MapView *view, const std::optional<QString> &footer = std::nullopt,
              const QString &footerName = QString());

    MapView &view() const { return *m_view; }
    // The line under the map, or null.
    QLabel *footer() const { return m_footer; }
    // A status line between the map and the footer: why the map looks as it does.
    void showNotice(const QString &text, const QString &name);
    QLabel *notice() const { return m_notice; }

    // Puts the window's top-left corner at topLeft, or centres it on its screen without one,
    // then shows it and brings it to the front as the active one.
    void present(const std::optional<QPoint> &topLeft = std::nullopt);

private:
    MapView *m_view;
    QLabel *m_footer = nullptr;
    QLabel *m_notice = nullptr;
};

} // namespace quorvel
