#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Wavelog;

// The DXCC window's Wavelog tab: the connection (address, station profiles, API key), its save
// action, the automatic switch, a run on request and the synchronizer's status line, which
// follows every new status of the Wavelog facade.
class WavelogTab final : public QWidget {
    Q_OBJECT
public:
    // What the fields hold: what was typed, kept when the window is built anew.
    struct Typed {
        QString address;
        QString profiles;
        QString key;
    };

    WavelogTab(Wavelog &wavelog, const Typed &typed, QWidget *parent = nullptr);

    Typed typed() const;

    // The actions of the controls.
    void saveWavelog();
    void toggleWavelog(bool on);
    void syncWavelog();
    void fullWavelog();

    QLineEdit *waveURL() const { return m_url; }
    QLineEdit *waveProfiles() const { return m_profiles; }
    QLineEdit *waveKey() const { return m_key; }
    QLabel *waveStatus() const { return m_status; }
    QPushButton *saveWavelogButton() const { return m_save; }
    QCheckBox *waveAuto() const { return m_auto; }
    QPushButton *syncButton() const { return m_sync; }
    QPushButton *fullSyncButton() const { return m_fullSync; }

signals:
    void wavelogSaved(); // the save action ended, and the status line tells how

private:
    Wavelog &m_wavelog;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_profiles = nullptr;
    QLineEdit *m_key = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_save = nullptr;
    QCheckBox *m_auto = nullptr;
    QPushButton *m_sync = nullptr;
    QPushButton *m_fullSync = nullptr;
};

} // namespace quorvel
