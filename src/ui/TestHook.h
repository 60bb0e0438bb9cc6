#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

class App;
class Desktop;

// Only in test builds: lets a test that runs the real program see what an operator sees. After
// every refresh it writes the table and the status lines as JSON to the file named by
// QUORVEL_TEST_STATE; QUORVEL_TEST_SCREENSHOT names a PNG of the main window taken once the
// table holds QUORVEL_TEST_SCREENSHOT_ROWS rows (default 1); the moment of the main window's
// first paint (milliseconds since 1970) goes to QUORVEL_TEST_FIRST_PAINT.
class TestHook final : public QObject {
    Q_OBJECT
public:
    TestHook(App &app, Desktop &desktop, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeState();

    App &m_app;
    Desktop &m_desktop;
    QString m_stateFile;
    QString m_screenshotFile;
    int m_screenshotRows = 1;
    QString m_firstPaintFile;
};

} // namespace quorvel
