#pragma once

#include "ADIFImport.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QPointer>
#include <QThread>

#include <functional>
#include <optional>

namespace quorvel {

// Reads a chosen ADIF file and collects what it adds to the DXCC store on a thread of its own,
// so that a log of some hundred thousand QSOs does not stop the windows; the store itself is
// changed only on the main thread, in one merge. One file at a time.
class ADIFFileImport final : public QObject {
    Q_OBJECT
public:
    // nothing: the file could not be read, is not UTF-8 text or is malformed ADIF.
    using Done = std::function<void(std::optional<ADIFImport>)>;

    explicit ADIFFileImport(QObject *parent = nullptr);
    // Waits for a running read: it only reads the file and its own values.
    ~ADIFFileImport() override;

    bool running() const { return m_thread != nullptr; }
    // done runs later on the main thread; ignored (false) while a read is running.
    bool start(const QString &path, QSet<qint64> entityIDs, Done done);

    // Reads and collects on the calling thread.
    static std::optional<ADIFImport> read(const QString &path, const QSet<qint64> &entityIDs);

private:
    QPointer<QThread> m_thread;
};

} // namespace quorvel
