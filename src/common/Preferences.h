#pragma once

#include "radio/Time.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace quorvel {

// The per-user store of every setting and all persisted state. Values are typed (boolean,
// integer, real, text, date, array of texts, dictionary) and a read of another kind than the
// one stored gives the "absent" answer of that read. Every write is immediate: the whole store
// is saved atomically to its file, so a value survives a restart. A file that cannot be read
// as a store is set aside under another name, never overwritten. Main thread only.
class Preferences final {
public:
    // file: the JSON document that holds the store; created on the first write.
    explicit Preferences(QString file);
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

    // While a batch lives, changes are read back at once as always but the file is written
    // only once, when the outermost batch ends: for owners that change several keys together.
    class Batch final {
    public:
        explicit Batch(Preferences &preferences) : m_preferences(preferences) { ++m_preferences.m_batchDepth; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Preferences &m_preferences;
    };

    const QString &file() const { return m_file; }
    // Where an unreadable earlier file was moved to at construction; empty when none was.
    const QString &setAsideFile() const { return m_setAsideFile; }
    // The reason the last save failed; empty after a successful one.
    const QString &saveError() const { return m_saveError; }

private:
    void load();
    void put(const QString &key, QVariant value);
    void save();

    QString m_file;
    QVariantMap m_values;
    QString m_setAsideFile;
    QString m_saveError;
    bool m_writable = true; // false when an unreadable file could not be set aside
    int m_batchDepth = 0;
    bool m_unsaved = false; // changed during a batch
};

} // namespace quorvel
