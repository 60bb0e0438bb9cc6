#pragma once

#include "WavelogSaveResult.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

class WavelogSync;

// The Wavelog synchronization as the windows use it: the saved connection, saving a new one,
// the automatic switch, a run on request and the status line. Owned by the application core
// over its WavelogSync; the DXCC window's Wavelog tab talks to it. Main thread only.
class Wavelog final : public QObject {
    Q_OBJECT
public:
    explicit Wavelog(WavelogSync &sync, QObject *parent = nullptr);
    ~Wavelog() override;

    // The connection as saved: the address and the station profiles joined by ",".
    QString savedAddress() const;
    QString savedProfiles() const;
    const QString &status() const;
    bool busy() const;

    bool autoSync() const;
    // Stores the switch and restarts the automatic runs.
    void setAutoSync(bool on);
    // One run; a complete one when full. Ignored while a run is in progress.
    void sync(bool full);
    // Checks and stores the connection and a typed key (blank keeps the saved one), then
    // restarts the automatic runs when it was saved. done runs later, on the main thread.
    void saveConnection(const QString &address, const QString &profiles, const QString &keyField,
                        std::function<void(const WavelogSaveResult &)> done);

signals:
    // Every new status text, in the interface language of the moment it was made.
    void statusChanged(const QString &text);

private:
    WavelogSync &m_sync;
};

} // namespace quorvel
