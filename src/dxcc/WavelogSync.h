#pragma once

#include "WavelogConfiguration.h"
#include "WavelogPage.h"
#include "WavelogSaveResult.h"
#include "common/UIStrings.h"
#include "web/WebTransport.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class DXCCStore;
class Preferences;
class PrivateWebSession;
class WavelogKeyStore;
class WebTransport;

// How a synchronization ended, with what it read; cursor is the one stored for the connection.
struct WavelogRun final {
    enum class Outcome { completed, notConfigured, failed, invalidADIF };
    Outcome outcome = Outcome::failed;
    qint64 total = 0;
    qint64 newWorked = 0;
    qint64 newConfirmations = 0;
    qint64 cursor = 0;
};

// The bounds of a run, so that neither a broken or hostile server nor a keychain that never
// answers can keep it busy for good or fill the memory.
struct WavelogLimits final {
    // A whole page within a few minutes, besides the request's own idle time-out.
    std::chrono::milliseconds pageDeadline{std::chrono::minutes(5)};
    // A page holds at most the server's limit of 20,000 QSOs, a rich ADIF record some 1.5 KB
    // with its JSON escaping: 64 MiB leaves ample room.
    qint64 maxPageBytes = 64LL * 1024 * 1024;
    // 100 pages of 20,000 QSOs are two million, several times the largest real logbooks; a
    // server that keeps sending fresh ids cannot grow the worked set without end. The cursor
    // is kept, so the next run continues where this one stopped.
    int maxPages = 100;
    // A Secret Service waiting on an unlock prompt nobody sees never answers on its own.
    std::chrono::milliseconds keyLookup{std::chrono::seconds(30)};
};

// Downloads the operator's QSOs from a Wavelog server page by page and imports them into the
// DXCC store. The connection (address, profiles) lives in the preferences, its API key in the
// key store; a cursor per connection lets a run continue after the last QSO it saw, and a
// complete download at least once a day picks up confirmations of old QSOs. Each run talks
// through a private web session of its own. Owned by the application core for the life of the
// program; the DXCC window calls saveWavelog and the sync actions. Main thread only.
class WavelogSync final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAutoInterval{900};
    static constexpr std::chrono::seconds kCompleteRunInterval{86'400};

    // autoInterval: the period of the automatic synchronization (tests shorten it and the limits).
    WavelogSync(DXCCStore &store, Preferences &preferences, WebTransport &transport, WavelogKeyStore &keys,
                const Clock &clock, std::chrono::milliseconds autoInterval = kAutoInterval, WavelogLimits limits = {},
                QObject *parent = nullptr);
    ~WavelogSync() override;

    // Every new status text, in the interface language of the moment it was made.
    std::function<void(const QString &)> onStatus;
    // The end of every sync() that was not ignored: finished, failed, or not configured.
    std::function<void(const WavelogRun &)> onFinished;
    // A page's answer arrived; it is read on a thread of its own and imported when it is ready.
    std::function<void()> onPageArrived;
    // Each tick of the automatic timer, before it looks at "wavelogAuto".
    std::function<void()> onAutoTick;

    const QString &status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool autoSync() const;

    // The connection saved in the preferences ("wavelogURL", "wavelogProfiles").
    Expected<WavelogConfiguration, WavelogError> configuration() const;
    // The same as stored, for the fields that show it: the address and the profiles.
    QString savedAddress() const;
    QString savedProfiles() const;

    // Restarts the automatic synchronization: at once and then every autoInterval while
    // "wavelogAuto" is on (checked again at every tick).
    void start();
    // Ends the timer and cancels a running download, which ends with the failure text.
    void stop();
    // One run; complete (from the start of the log) when full, or when the last complete run
    // of this connection is a day old or more. Ignored while a run is in progress.
    void sync(bool full = false);
    // Sets status in the current interface language and reports it.
    void publish(const Bilingual &text);

    // The automatic check box: stores "wavelogAuto" and restarts.
    void setAutoSync(bool on);
    // The DXCC window's save action: saveConnection, then start() when it was saved.
    void saveWavelog(const QString &address, const QString &profiles, const QString &keyField,
                     std::function<void(const WavelogSaveResult &)> done);
    // Checks the address and profiles, stores a key typed into keyField (blank keeps the saved
    // one; a new key makes the next run complete), and stores the connection in the preferences
    // when a key is there for it. Refused while a run is in progress. done runs later, on the
    // main thread.
    void saveConnection(const QString &address, const QString &profiles, const QString &keyField,
                        std::function<void(const WavelogSaveResult &)> done);

    static QString cursorKey(const WavelogConfiguration &configuration);
    static QString completeRunKey(const WavelogConfiguration &configuration);

private:
    struct Run {
        WavelogConfiguration configuration;
        QString key;
        bool complete = false;
        int pages = 0; // requested so far
        WavelogRun result;
    };

    void begin(const WavelogConfiguration &configuration, const std::optional<QString> &key, bool full);
    void fetch(qint64 cursor);
    void receivePage(qint64 cursor, HttpResponse answer);
    // nothing: no usable answer.
    void receivePage(qint64 cursor, std::optional<WavelogPage> page);
    void finish(WavelogRun::Outcome outcome);
    void storeConnection(const WavelogConfiguration &configuration,
                         const std::function<void(const WavelogSaveResult &)> &done);

    DXCCStore &m_store;
    Preferences &m_preferences;
    WebTransport &m_transport;
    WavelogKeyStore &m_keys;
    const Clock &m_clock;
    const WavelogLimits m_limits;

    bool m_busy = false;
    QString m_status;
    QTimer m_timer;
    PrivateWebSession *m_session = nullptr; // the running download's, a child of this object
    std::optional<Run> m_run;
    quint64 m_generation = 0; // completions of an earlier run or key lookup are ignored
};

} // namespace quorvel
