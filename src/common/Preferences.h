#pragma once

#include "UIStrings.h"
#include "radio/Time.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class PreferencesWriter;

// The per-user store of every setting and all persisted state. Values are typed (boolean,
// integer, real, text, date, array of texts, dictionary) and a read of another kind than the
// one stored gives the "absent" answer of that read. Reads and writes are immediate in memory;
// the file follows on a writer thread: changes within a short moment become one atomic write,
// and flush() (also run by the destructor) writes what is still unsaved before the program
// ends. A damaged file keeps every entry that reads, and a copy of the original stays beside
// it. Main thread only.
class Preferences final {
public:
    // file: the JSON document that holds the store; created on the first write.
    explicit Preferences(QString file);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The standard location: preferences.json in the user's application configuration folder.
    static QString standardFile();

    std::optional<QString> text(const QString &key) const;
    bool boolean(const QString &key) const;       // false when absent or not a boolean
    qint64 integer(const QString &key) const;     // 0 when absent or not an integer
    std::optional<QVariant> value(const QString &key) const; // any kind, for telling 0 from absent
    std::optional<Timestamp> date(const QString &key) const;
    std::optional<QStringList> texts(const QString &key) const;
    std::optional<QVariantMap> dictionary(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }

    void setText(const QString &key, const QString &value);
    void setBoolean(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setReal(const QString &key, double value);
    void setDate(const QString &key, Timestamp value);
    void setTexts(const QString &key, const QStringList &value);
    // Values of a dictionary may be booleans, integers, reals, texts, dates or lists of texts.
    void setDictionary(const QString &key, const QVariantMap &value);
    void remove(const QString &key);

    // While a batch lives, changes are read back at once as always but go to the writer only
    // when the outermost batch ends: for owners that change several keys together, so the file
    // never holds half of such a change.
    class Batch final {
    public:
        explicit Batch(Preferences &preferences) : m_preferences(preferences) { ++m_preferences.m_batchDepth; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Preferences &m_preferences;
    };

    // Waits for the writer and writes whatever is unsaved on the calling thread: at the end of
    // the program, and wherever the file must be complete now.
    void flush();

    const QString &file() const { return m_file; }
    // What the operator should hear about loading the file (entries dropped and where the copy
    // of the original is, or that the file could not be read); empty when it loaded cleanly.
    const Bilingual &loadNotice() const { return m_loadNotice; }
    // Where the copy of a damaged file was kept at construction; empty when none was made.
    const QString &setAsideFile() const { return m_setAsideFile; }
    // Why the latest save failed; empty while the file holds every change handed to it.
    const QString &saveError() const { return m_saveError; }
    // Fires on the main thread when saveError() changes: a save failed, or one succeeded after
    // a failure. The writer's results arrive through the event loop; flush() reports at once.
    std::function<void()> onSaveStatus;

    // The status line for a failed save, with the system's reason.
    static Bilingual saveFailedText(const QString &reason);

private:
    void load();
    void put(const QString &key, QVariant value);
    void changed();
    void handToWriter();
    void saveFinished(quint64 generation, const QString &error);

    QString m_file;
    QVariantMap m_values;
    Bilingual m_loadNotice;
    QString m_setAsideFile;
    QString m_saveError;
    bool m_writable = true; // false when a file that did not read fully could not be kept aside
    int m_batchDepth = 0;
    bool m_unsaved = false; // changed during a batch
    quint64 m_generation = 0; // counts the changes; the writer reports which one it wrote
    quint64 m_reportedGeneration = 0;
    quint64 m_flushedGeneration = 0; // written by flush() on this thread
    QObject m_mainThread; // receives the writer's results
    QTimer m_saveTimer;   // gathers the changes of a short moment into one write
    std::unique_ptr<PreferencesWriter> m_writer;
};

} // namespace quorvel
