#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class App;
class LiveViewSettings;
class Preferences;
class MatchTable;
class Reception;

// The settings window: the UDP port and reception mode, the reply switch, forwarding to
// GridTracker, the show-always switches, the receive log, the DXCC window, Apply and Close, and
// the feedback line that repeats the main window's local status. Built once at launch and shown
// and hidden, never rebuilt.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(App &app, Reception &reception, MatchTable &matches, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QLineEdit *portField() const { return m_port; }
    QComboBox *receiveMode() const { return m_receiveMode; }
    QLineEdit *multicastGroup() const { return m_group; }
    QLineEdit *multicastInterface() const { return m_interface; }
    QCheckBox *enableReply() const { return m_enableReply; }
    QCheckBox *forwardToggle() const { return m_forwardToggle; }
    QLineEdit *forwardPort() const { return m_forwardPort; }
    QLabel *forwardStatus() const { return m_forwardStatus; }
    QCheckBox *alwaysShowPOTASOTA() const { return m_alwaysShowPOTASOTA; }
    QCheckBox *alwaysShowNewCountry() const { return m_alwaysShowNewCountry; }
    QCheckBox *alwaysShowNewBand() const { return m_alwaysShowNewBand; }
    QCheckBox *notifyNewCountry() const { return m_notifyNewCountry; }
    QCheckBox *notifyNewBand() const { return m_notifyNewBand; }
    QCheckBox *logToggle() const { return m_logToggle; }
    QPushButton *logFolderButton() const { return m_logFolderButton; }
    QLabel *logFolder() const { return m_logFolder; }
    QCheckBox *startOnLaunch() const { return m_startOnLaunch; }
    QPushButton *dxccButton() const { return m_dxcc; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *feedback() const { return m_feedback; }
    LiveViewSettings *liveView() const { return m_liveView; }

    // Asks the operator for the receive log's folder; empty when cancelled. A modal folder
    // chooser unless replaced.
    std::function<QString()> chooseFolder;

    // The log switch's action: a folder is chosen first when none is set; without one the
    // switch goes off again.
    void changeUDPLog();
    // The folder button's action.
    void chooseLogFolder();
    void showStatus();
    void retitleMenus();
    // Shows the connection fields as the core holds them.
    void showControls();

signals:
    void replyModeChanged();

private:
    void buildConnectionRows(QVBoxLayout *stack);
    void buildForwardingRows(QVBoxLayout *stack);
    void buildSwitches(QVBoxLayout *stack);
    void buildLogRows(QVBoxLayout *stack);
    void buildButtons(QVBoxLayout *stack);
    void pushControls();
    void showLogFolder();

    App &m_app;
    Reception &m_reception;
    MatchTable &m_matches;
    QWidget *m_content = nullptr;
    QLineEdit *m_port = nullptr;
    QComboBox *m_receiveMode = nullptr;
    QLineEdit *m_group = nullptr;
    QLineEdit *m_interface = nullptr;
    QCheckBox *m_enableReply = nullptr;
    QCheckBox *m_forwardToggle = nullptr;
    QLineEdit *m_forwardPort = nullptr;
    QLabel *m_forwardStatus = nullptr;
    QCheckBox *m_alwaysShowPOTASOTA = nullptr;
    QCheckBox *m_alwaysShowNewCountry = nullptr;
    QCheckBox *m_alwaysShowNewBand = nullptr;
    QCheckBox *m_notifyNewCountry = nullptr;
    QCheckBox *m_notifyNewBand = nullptr;
    QCheckBox *m_logToggle = nullptr;
    QPushButton *m_logFolderButton = nullptr;
    QLabel *m_logFolder = nullptr;
    QCheckBox *m_startOnLaunch = nullptr;
    QPushButton *m_dxcc = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_feedback = nullptr;
    LiveViewSettings *m_liveView = nullptr;
};

} // namespace quorvel
