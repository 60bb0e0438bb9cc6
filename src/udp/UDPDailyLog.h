#pragma once

#include "common/UIStrings.h"
#include "radio/Time.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

namespace quorvel {

class Preferences;

// The daily receive log: every datagram with its source and what the system made of it, one
// file per UTC day in a folder the operator chooses (format in UDPLogFormat). Files are opened,
// appended to, synced and closed per record on the log's own worker thread, in the order of
// the record calls, so the main thread never waits for the disk. A write failure is reported
// once through onError until the next configure. Owned by the application core; the pipeline
// records, the settings window configures; every call is made on the main thread.
class UDPDailyLog final : public QObject {
    Q_OBJECT

public:
    // The text onError receives.
    static const QString kErrorMessage;

    // preferences: where udpLogEnabled and udpLogDirectory are read from and configure writes
    // them; null keeps the log off until configure and stores nothing.
    explicit UDPDailyLog(Preferences *preferences, QObject *parent = nullptr);
    // Waits for every queued write.
    ~UDPDailyLog() override;

    // Takes effect at once and stores both settings; a later failure is reported again.
    void configure(bool enabled, const QString &directory);
    // Queues one record and returns at once; nothing while off or without a folder.
    // received: the moment of reception, which also chooses the day's file.
    void record(const QByteArray &datagram, const QString &peer, const QString &summary, Timestamp received);
    // Returns when every record queued so far is on disk (or has failed).
    void flush();

    // Called on the main thread after the first failed write since construction or configure.
    std::function<void(const QString &message)> onError;

    bool enabled() const { return m_enabled; }
    // Whether record writes anything: switched on and a folder chosen.
    bool writing() const { return m_enabled && !m_directory.isEmpty(); }
    const QString &directory() const { return m_directory; }

    // What the status line shows when the log cannot be written.
    static Bilingual writeErrorText();

private:
    void write(const QString &directory, const QByteArray &datagram, const QString &peer, const QString &summary,
               Timestamp received);

    Preferences *m_preferences;
    bool m_enabled = false;
    QString m_directory;
    QThread m_thread;
    QObject *m_worker; // lives on m_thread; file work is posted to it
    bool m_reportedError = false; // touched on m_thread only
};

} // namespace quorvel
