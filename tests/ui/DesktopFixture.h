#pragma once

#include "AppHarness.h"
#include "support/LoopbackSocket.h"
#include "ui/Desktop.h"
#include "ui/MainWindow.h"
#include "ui/MatchTableView.h"
#include "ui/SettingsWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// The real windows around a core on temporary preferences, built as the program builds them at
// launch, in German, with a loopback socket playing WSJT-X.
class DesktopFixture : public ::testing::Test {
protected:
    DesktopFixture();
    ~DesktopFixture() override;

    // The windows anew on the stored preferences, as after a restart of the program.
    void rebuild();
    Desktop &desktop() { return *m_desktop; }
    MainWindow &main() { return m_desktop->mainWindow(); }
    SettingsWindow &settings() { return m_desktop->settingsWindow(); }
    MatchTableView &table() { return *main().table(); }
    App &app() { return h.app(); }

    // Starts as DL1ABC with WSJT-X on 20m FT8.
    void startOn20m();
    // Sends a datagram from the WSJT-X socket and waits until it is read and the table is fresh.
    void send(const QByteArray &datagram);
    // A reception report of our call by receiver, as the live feed delivers it.
    void spot(const QString &receiver, std::optional<int> snr = -7, int ageSeconds = 10, const QString &band = "20m",
              const QString &locator = "FN42AB");
    // The row of a call in the table, or −1.
    int rowOf(const QString &call);
    // The centre of a cell in the table's viewport.
    QPoint cellCentre(int row, int column);

    AppHarness h{AppEnvironment{}, false};
    LoopbackSocket wsjtx;

private:
    std::unique_ptr<Desktop> m_desktop;
};

} // namespace quorvel::test
