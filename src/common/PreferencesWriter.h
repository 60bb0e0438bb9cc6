#pragma once

#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel {

// The thread that writes the preferences file. The main thread hands it a snapshot of the values
// (implicitly shared, so handing one over costs a reference count); the writer encodes and writes
// the newest snapshot, and one handed over while it writes replaces any older one still waiting.
// Owned by Preferences, which starts it on the first change.
class PreferencesWriter final {
public:
    // report: called on the writer thread after every write, with the reason when it failed.
    PreferencesWriter(QString file, std::function<void(quint64 generation, const QString &error)> report);
    // Stops after the write in progress; a snapshot still waiting is left to the owner's flush.
    ~PreferencesWriter();
    PreferencesWriter(const PreferencesWriter &) = delete;
    PreferencesWriter &operator=(const PreferencesWriter &) = delete;

    void hand(QVariantMap snapshot, quint64 generation);
    // Waits for the write in progress, drops the snapshot still waiting and returns the newest
    // change on disk: the owner then writes the rest itself.
    quint64 settle();

    // The whole document, atomically; the reason when it could not be written.
    static QString write(const QString &path, const QVariantMap &values);

private:
    void run();

    const QString m_file;
    std::function<void(quint64 generation, const QString &error)> m_report;

    std::mutex m_mutex;
    std::condition_variable m_wake; // a snapshot waits, or the writer stops
    std::condition_variable m_idle; // a write ended
    std::optional<QVariantMap> m_pending;
    quint64 m_pendingGeneration = 0;
    quint64 m_writtenGeneration = 0; // the newest change on disk
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace quorvel
