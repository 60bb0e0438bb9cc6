/*
 * Appends received datagrams to one file per day without making the caller wait for the disk. A
 * record is checked against the settings on the main thread, then posted with copies of its data
 * to a worker object on a separate thread, which opens, writes, syncs and closes the file. Because
 * settings changes post to the same queue, they take effect on error reporting in call order. The
 * first failure travels back to the main thread as another posted task.
 */
#include "UDPDailyLog.h"

#include "UDPLogFormat.h"
#include "UDPLogging.h"
#include "common/Preferences.h"
#include "common/SystemError.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {

const QString UDPDailyLog::kErrorMessage = QStringLiteral("UDP log: cannot write to selected folder");

namespace {

const QString kEnabledKey = QStringLiteral("udpLogEnabled");
const QString kDirectoryKey = QStringLiteral("udpLogDirectory");

// Repeats write until every byte is out, since one call may take only part: of 100 bytes, a first
// write of 60 leaves done at 60 and the next starts there. An interrupted call is retried; on
// false, errno still holds the cause.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Appends the line to the file and syncs it; a file that does not exist yet is created with
// the header lines first. Gives the error of the first step that failed.
std::optional<SystemError> appendLine(const QString &path, const QByteArray &line)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes creation and the test for existence one step, so only the opener that really
    // created the file writes the header. EEXIST is the normal case for every later record of the
    // day.
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (!created) {
        if (errno != EEXIST)
            return SystemError::fromErrno();
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return SystemError::fromErrno();
    }
    std::optional<SystemError> error;
    // Evaluation stops at the first failing step, so errno belongs to that step. It is saved
    // before close, which could overwrite it.
    if ((created && !writeAll(fd, UDPLogFormat::kHeader)) || !writeAll(fd, line) || ::fsync(fd) != 0)
        error = SystemError::fromErrno();
    ::close(fd); // a failing close is of no consequence once the data is synced
    return error;
}

} // namespace

// The worker has no parent because Qt refuses to move an object with a parent to another thread.
// It is deleted through deleteLater when the thread finishes.
UDPDailyLog::UDPDailyLog(Preferences *preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_worker(new QObject)
{
    if (m_preferences) {
        m_enabled = m_preferences->boolean(kEnabledKey);
        m_directory = m_preferences->text(kDirectoryKey).value_or(QString());
    }
    m_thread.setObjectName(QStringLiteral("org.quorvel.Quorvel.udp-log"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

// The order matters: flush lets queued writes run while the worker's event loop is alive, quit
// then ends that loop, and wait keeps the members in place until the thread is gone.
UDPDailyLog::~UDPDailyLog()
{
    flush();
    m_thread.quit();
    m_thread.wait();
}

void UDPDailyLog::configure(bool enabled, const QString &directory)
{
    m_enabled = enabled;
    m_directory = directory;
    if (m_preferences) {
        m_preferences->setBoolean(kEnabledKey, enabled);
        m_preferences->setText(kDirectoryKey, directory);
    }
    // Posted rather than set directly, as the flag belongs to the worker thread. It also lands
    // between the records before and after this call: if one on each side fails, both are
    // reported.
    QMetaObject::invokeMethod(m_worker, [this] { m_reportedError = false; }, Qt::QueuedConnection);
}

void UDPDailyLog::record(const QByteArray &datagram, const QString &peer, const QString &summary, Timestamp received)
{
    if (!writing())
        return;
    // The folder is copied at the time of the call, so a record already queued still goes to the
    // old folder after configure changes it.
    QMetaObject::invokeMethod(
        m_worker,
        [this, directory = m_directory, datagram, peer, summary, received] {
            write(directory, datagram, peer, summary, received);
        },
        Qt::QueuedConnection);
}

// Must not be called from the worker thread: a blocking call to one's own thread deadlocks.
void UDPDailyLog::flush()
{
    // The worker runs its tasks in order, so once this empty one has run, all before it have.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

Bilingual UDPDailyLog::writeErrorText()
{
    return {QStringLiteral("UDP-Protokoll kann nicht geschrieben werden. Bitte einen beschreibbaren Ordner wählen."),
            QStringLiteral("Unable to write UDP log. Please select a writable folder.")};
}

// Runs on the worker thread. Each record tries the file anew even after a failure, so logging
// resumes by itself once the folder is writable; only the reporting is suppressed.
void UDPDailyLog::write(const QString &directory, const QByteArray &datagram, const QString &peer,
                        const QString &summary, Timestamp received)
{
    const QString path = QDir(directory).filePath(UDPLogFormat::fileName(received));
    const auto error = appendLine(path, UDPLogFormat::line(datagram, peer, summary, received));
    if (!error || m_reportedError)
        return;
    m_reportedError = true;
    qCWarning(lcUdp) << "receive log: cannot write" << path << "-" << error->description();
    // onError is looked up when the task runs on the main thread, so it is never touched from the
    // worker.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onError)
                onError(kErrorMessage);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
