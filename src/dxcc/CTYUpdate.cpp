/*
 * Fetches a country file over HTTPS, checks and parses it on a background thread, and hands the
 * result to the store. One attempt runs from update() through the transport's answer and
 * acceptDownload() to finishUpdate(), which ends failed attempts as well as successful ones. The
 * busy flag spans that whole path. The reason for a rejection goes to the log only, while the
 * caller gets one general failure text.
 */
#include "CTYUpdate.h"

#include "DXCCLogging.h"
#include "DXCCStore.h"
#include "DXCCTexts.h"
#include "common/AtomicFile.h"
#include "common/BackgroundJob.h"
#include "common/Clock.h"
#include "common/Preferences.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kCheckedKey = u"dxChecked"_s;
const QString kCtyPath = u"/bigcty/cty.dat"_s;
constexpr qint64 kMaxCtyBytes = 4'999'999;
constexpr std::chrono::seconds kUpdateInterval = 86'400s;

// https://HOST/bigcty/cty.dat; nothing when the host setting is not a plain host[:port].
std::optional<QUrl> ctyUrl(const QString &host)
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setAuthority(host, QUrl::StrictMode);
    url.setPath(kCtyPath);
    // QUrl lower-cases the host, so "MyHost:8080" is compared as "myhost:8080" and passes, while
    // text that QUrl reads as anything but a host and port is refused.
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.authority() != host.toLower())
        return std::nullopt;
    return url;
}

} // namespace

const QString CTYUpdate::kDefaultHost = u"www.country-files.com"_s;

CTYUpdate::CTYUpdate(DXCCStore &store, Preferences &preferences, WebTransport &transport, QString host,
                     const Clock &clock, TransferLimits limits, QObject *parent)
    : QObject(parent), m_store(store), m_preferences(preferences), m_transport(transport), m_clock(clock),
      m_host(std::move(host)), m_limits(limits)
{
}

void CTYUpdate::update(bool force, std::function<void(const QString &)> completion)
{
    if (m_busy)
        return;
    const Timestamp now = m_clock.now();
    if (!force) {
        const auto lastAttempt = m_preferences.date(kCheckedKey);
        // An attempt exactly 24 hours old is due again, one a second younger is not. With no
        // stored date the download starts at once.
        if (lastAttempt && now - *lastAttempt < kUpdateInterval)
            return;
    }
    m_busy = true;
    // Stored before the host setting is checked, so a bad host uses up the day as well, and a
    // forced attempt restarts the wait.
    m_preferences.setDate(kCheckedKey, now); // a failed attempt also waits a day

    QPointer<CTYUpdate> self(this);
    const auto url = ctyUrl(m_host);
    if (!url) {
        qCWarning(lcDxcc) << "CTY.DAT host setting" << m_host << "is not a host name";
        // Reports through the event loop, so completion does not run before update() has returned,
        // and not at all if this object is gone by then.
        QTimer::singleShot(0, this, [this, completion] { finishUpdate(std::nullopt, completion); });
        return;
    }
    qCInfo(lcDxcc) << "Downloading" << url->toDisplayString();
    m_transport.get(*url, m_limits, kMaxCtyBytes, [self, completion](const HttpResponse &response) {
        if (!self)
            return;
        // Parsing and storing a country file of megabytes would stop the windows for a moment.
        runInBackground(
            *self, [response, path = self->m_store.downloadedCtyPath()] { return acceptDownload(response, path); },
            [update = self.data(), completion](std::optional<CTYDatabase> database) {
                update->finishUpdate(std::move(database), completion);
            });
    });
}

std::optional<CTYDatabase> CTYUpdate::acceptDownload(const HttpResponse &response, const QString &path)
{
    const auto reject = [](const QString &why) {
        qCWarning(lcDxcc) << "CTY.DAT download rejected:" << why;
        return std::nullopt;
    };
    if (!response.error.isEmpty())
        return reject(response.error);
    if (response.status != 200)
        return reject(u"HTTP status %1"_s.arg(response.status.value_or(0)));
    if (!response.body)
        return reject(u"no body"_s);
    const QByteArray &body = *response.body;
    if (body.size() > kMaxCtyBytes)
        return reject(u"%1 bytes"_s.arg(body.size()));
    // fromUtf8 would turn malformed bytes into replacement characters instead of failing, so they
    // are caught first.
    if (!QByteArrayView(body).isValidUtf8())
        return reject(u"not UTF-8 text"_s);
    auto database = CTYDatabase::build(QString::fromUtf8(body));
    if (!database)
        return reject(database.error().description);

    // Only a file that parsed replaces the stored one, and atomically.
    if (const QString error = writeFileAtomically(path, body); !error.isEmpty())
        return reject(u"cannot write %1: %2"_s.arg(path, error));
    return std::move(*database);
}

void CTYUpdate::finishUpdate(std::optional<CTYDatabase> database, const std::function<void(const QString &)> &completion)
{
    // Cleared before completion runs, so that the callback may start another update. The store is
    // changed before it too, so dataStatus() already describes the new file.
    m_busy = false;
    if (!database) {
        if (completion)
            completion(ctyUpdateFailedText().shown());
        return;
    }
    m_store.installDatabase(std::move(*database));
    if (completion)
        completion(m_store.dataStatus());
}

} // namespace quorvel
