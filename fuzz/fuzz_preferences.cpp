// The preferences file as it lies on disk: written by an earlier run, a newer or older version,
// another program or a damaged disk. Whatever it holds, loading must not crash, every value that
// read must save and load again unchanged, and anything dropped leaves a copy of the file.

#include "FuzzCheck.h"

#include "common/Preferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

QTemporaryDir *folder = nullptr;

void write(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A text holding a lone surrogate (possible only through a "\\ud800" escape in the file) has no
// UTF-8 form; the file is UTF-8, so such a character is saved as U+FFFD. Everything else must
// come back exactly.
QVariant asSaved(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QString::fromUtf8(value.toString().toUtf8());
    case QMetaType::QStringList: {
        QStringList list;
        for (const QString &text : value.toStringList())
            list.append(QString::fromUtf8(text.toUtf8()));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap members = value.toMap();
        for (auto it = members.begin(); it != members.end(); ++it)
            map.insert(QString::fromUtf8(it.key().toUtf8()), asSaved(it.value()));
        return map;
    }
    default:
        return value;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    // Memory-backed when the machine has it: every input is one file written and read.
    folder = new QTemporaryDir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/quorvel-fuzz-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/quorvel-fuzz-XXXXXX"));
    FUZZ_CHECK(folder->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("preferences.json"));
    const QByteArray input = bytes(data, size).toByteArray();
    write(path, input);

    // The store lists no keys; the names under "values" are the ones it may hold.
    const QStringList names = QJsonDocument::fromJson(input).object().value(u"values").toObject().keys();
    const QString probe = QStringLiteral("fuzz.probe");
    QList<std::optional<QVariant>> before;
    {
        Preferences preferences(path);
        // The file itself stays until the next save replaces it; whatever did not read is kept
        // as an exact copy beside it, and the operator is told.
        FUZZ_CHECK(contentOf(path) == input);
        if (!preferences.setAsideFile().isEmpty()) {
            FUZZ_CHECK(contentOf(preferences.setAsideFile()) == input);
            FUZZ_CHECK(!preferences.loadNotice().en.isEmpty());
            QFile::remove(preferences.setAsideFile());
        } else {
            FUZZ_CHECK(preferences.loadNotice().en.isEmpty());
        }
        for (const QString &name : names) {
            before.append(preferences.value(name));
            // Every typed read answers, whatever kind the value has.
            preferences.text(name), preferences.boolean(name), preferences.integer(name), preferences.date(name);
            preferences.texts(name), preferences.dictionary(name);
        }
        // One write saves the whole store; the next start must read back every value.
        preferences.setText(probe, QStringLiteral("x"));
        FUZZ_CHECK(preferences.saveError().isEmpty());
    }
    // What was kept saves as a document that reads whole.
    Preferences reloaded(path);
    FUZZ_CHECK(reloaded.setAsideFile().isEmpty());
    FUZZ_CHECK(reloaded.text(probe) == QStringLiteral("x"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString saved = QString::fromUtf8(names[i].toUtf8());
        if (names[i] != probe && saved != probe && before[i])
            FUZZ_CHECK(reloaded.value(saved) == asSaved(*before[i]));
    }
    return 0;
}
