/*
 * Downloads QSOs page by page into the DXCC store and saves the connection used for it. A run goes
 * from sync through the key look-up to begin, then alternates between fetch and receivePage until
 * an empty page or a failure leads to finish. m_busy covers the whole run, while m_run exists only
 * once the key is there. Each asynchronous step remembers the value m_generation had when it was
 * started, and its result is dropped once that has changed. The cursor is stored after every
 * merged page, so pages already imported survive a later failure.
 */
#include "WavelogSync.h"

#include "DXCCLogging.h"
#include "DXCCStore.h"
#include "WavelogKeyStore.h"
#include "WavelogPage.h"
#include "WavelogTexts.h"
#include "common/BackgroundJob.h"
#include "common/Clock.h"
#include "common/Preferences.h"
#include "radio/TextRules.h"
#include "web/PrivateWebSession.h"
#include "web/WebTransport.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kURLKey = u"wavelogURL"_s;
const QString kProfilesKey = u"wavelogProfiles"_s;
const QString kAutoKey = u"wavelogAuto"_s;

QString shortDateTime(Timestamp t)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(t), Qt::UTC).toLocalTime();
    return QLocale().toString(local, QLocale::ShortFormat);
}

} // namespace

WavelogSync::WavelogSync(DXCCStore &store, Preferences &preferences, WebTransport &transport, WavelogKeyStore &keys,
                         const Clock &clock, std::chrono::milliseconds autoInterval, WavelogLimits limits,
                         QObject *parent)
    : QObject(parent), m_store(store), m_preferences(preferences), m_transport(transport), m_keys(keys), m_clock(clock),
      m_limits(limits)
{
    m_timer.setInterval(autoInterval);
    // The timer also runs while the automatic switch is off; the switch is read at every tick. A
    // tick during a run does nothing more, since sync ignores it.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (onAutoTick)
            onAutoTick();
        if (autoSync())
            sync(false);
    });
}

WavelogSync::~WavelogSync()
{
    ++m_generation; // a key lookup still under way finds nothing to continue
}

bool WavelogSync::autoSync() const
{
    return m_preferences.boolean(kAutoKey);
}

QString WavelogSync::cursorKey(const WavelogConfiguration &configuration)
{
    return u"wavelogCursor."_s + configuration.identity();
}

QString WavelogSync::completeRunKey(const WavelogConfiguration &configuration)
{
    return u"wavelogFull."_s + configuration.identity();
}

Expected<WavelogConfiguration, WavelogError> WavelogSync::configuration() const
{
    // Made afresh from the preferences at each call, so a run uses what is saved when it starts
    // and keeps its own copy from then on.
    return WavelogConfiguration::make(savedAddress(), savedProfiles());
}

QString WavelogSync::savedAddress() const
{
    return m_preferences.text(kURLKey).value_or(QString());
}

QString WavelogSync::savedProfiles() const
{
    return m_preferences.text(kProfilesKey).value_or(QString());
}

void WavelogSync::start()
{
    m_timer.stop();
    if (autoSync())
        sync(false);
    // Started again after the immediate run, so the next tick comes a full interval from now, not
    // from the earlier schedule.
    m_timer.start();
}

void WavelogSync::stop()
{
    m_timer.stop();
    // A cancelled request completes at once, without an answer, and ends the run with the
    // failure text; a run still waiting for its key ends the same way here.
    if (m_session)
        m_session->cancel();
    // Still busy here means that no request was there to end the run: the key is awaited or a page
    // is being read in the background. Its late result then meets a newer generation.
    if (m_busy) {
        publish(WavelogTexts::downloadFailed());
        finish(WavelogRun::Outcome::failed);
    }
}

void WavelogSync::publish(const Bilingual &text)
{
    m_status = text.shown();
    if (onStatus)
        onStatus(m_status);
}

void WavelogSync::setAutoSync(bool on)
{
    m_preferences.setBoolean(kAutoKey, on);
    start();
}

void WavelogSync::sync(bool full)
{
    if (m_busy)
        return;
    const auto configuration = this->configuration();
    if (!configuration) {
        publish(WavelogTexts::saveConnectionFirst());
        if (onFinished)
            onFinished({WavelogRun::Outcome::notConfigured});
        return;
    }
    // Waiting for the key is part of the run: a second sync meanwhile is ignored.
    m_busy = true;
    // Names this run for the key callback and the time limit below. As finish raises the number
    // too, a callback of an ended run can't match even before another run starts.
    const quint64 generation = ++m_generation;
    QPointer<WavelogSync> self(this);
    m_keys.readKey(configuration->identity(), [self, generation, configuration = *configuration,
                                               full](const std::optional<QString> &key) {
        if (self && self->m_generation == generation)
            self->begin(configuration, key, full);
    });
    // A key that has not come by then ends the run; should it come later, it finds a newer
    // generation and is dropped.
    QTimer::singleShot(m_limits.keyLookup, this, [this, generation] {
        // Starting the download leaves the generation unchanged, so m_run is what tells that the
        // key came in time. From there on the limits of the page requests apply.
        if (m_generation != generation || m_run)
            return;
        qCWarning(lcDxcc) << "Keychain: no answer to the Wavelog key look-up within"
                          << m_limits.keyLookup.count() << "ms";
        publish(WavelogTexts::downloadFailed());
        finish(WavelogRun::Outcome::failed);
    });
}

void WavelogSync::begin(const WavelogConfiguration &configuration, const std::optional<QString> &key, bool full)
{
    if (!key || key->isEmpty()) {
        m_busy = false;
        publish(WavelogTexts::saveConnectionFirst());
        if (onFinished)
            onFinished({WavelogRun::Outcome::notConfigured});
        return;
    }
    const auto lastComplete = m_preferences.date(completeRunKey(configuration));
    // A complete run asks from id 0, whatever cursor is stored. With a stored cursor of 500, an
    // incremental run asks for the QSOs after 500; it becomes a complete one when requested, when
    // no complete run is recorded for this configuration, or when the last is at least
    // kCompleteRunInterval old.
    const bool complete = full || !lastComplete || m_clock.now() - *lastComplete >= kCompleteRunInterval;
    const qint64 cursor = complete ? 0 : m_preferences.integer(cursorKey(configuration));

    m_run.emplace(Run{configuration, *key, complete, 0, {}});
    // The stored cursor, even for a complete run: if the first page fails, the result still
    // reports what the preferences hold.
    m_run->result.cursor = m_preferences.integer(cursorKey(configuration));
    publish(WavelogTexts::downloading());
    m_session = m_transport.openPrivateSession(this);
    qCInfo(lcDxcc) << "Wavelog:" << (complete ? "complete" : "incremental") << "download from"
                   << configuration.endpoint().toDisplayString() << "after id" << cursor;
    fetch(cursor);
}

void WavelogSync::fetch(qint64 cursor)
{
    const WavelogRequest request = m_run->configuration.request(m_run->key, cursor);
    const quint64 generation = m_generation;
    QPointer<WavelogSync> self(this);
    // Counted when asked for, not when answered, so receivePage finds its own page already
    // included in the count it compares with maxPages.
    ++m_run->pages;
    m_session->postJson(request.url, request.body, {.idle = request.timeout, .total = m_limits.pageDeadline},
                        m_limits.maxPageBytes, [self, generation, cursor](HttpResponse answer) {
                            if (self && self->m_generation == generation)
                                self->receivePage(cursor, std::move(answer));
                        });
}

void WavelogSync::receivePage(qint64 cursor, HttpResponse answer)
{
    if (!answer.error.isEmpty()) {
        qCWarning(lcDxcc) << "Wavelog: no answer:" << answer.error;
    } else if (answer.status != 200 || !answer.body) {
        qCWarning(lcDxcc) << "Wavelog: answered with HTTP status" << answer.status.value_or(0);
    } else {
        // Reading a page of tens of megabytes would stop the windows: it runs on a thread of
        // its own, and the page is imported here when it is ready, unless the run ended meanwhile.
        const quint64 generation = m_generation;
        // Taken before the body moves into the job, because the log line for an unusable answer
        // needs it afterwards.
        const qsizetype size = answer.body->size();
        // The entity numbers are fetched here, while the job is being made, so the background
        // thread works on its own copies and never touches the store.
        runInBackground(
            *this,
            [body = std::move(*answer.body), ids = m_store.entityIDs()]() mutable {
                return WavelogPage::read(std::move(body), ids);
            },
            [this, generation, cursor, size](Expected<WavelogPage, WavelogError> page) {
                if (m_generation != generation)
                    return;
                if (!page)
                    qCWarning(lcDxcc) << "Wavelog: unusable answer of" << size << "bytes";
                receivePage(cursor, page ? std::optional<WavelogPage>(std::move(*page)) : std::nullopt);
            });
        if (onPageArrived)
            onPageArrived();
        return;
    }
    // Network errors and other statuses go on as a missing page, so they share the failure ending
    // with unusable answers.
    receivePage(cursor, std::optional<WavelogPage>());
}

void WavelogSync::receivePage(qint64 cursor, std::optional<WavelogPage> page)
{
    // A page with QSOs must move the cursor forward, or the run would request the same page again:
    // after cursor 500, three QSOs ending at 500 are refused. An empty page may repeat the cursor,
    // as that is the normal end.
    if (page && page->count > 0 && page->lastID <= cursor) {
        qCWarning(lcDxcc) << "Wavelog: a page of" << page->count << "QSOs ends at id" << page->lastID
                          << "which is not after the cursor" << cursor;
        page.reset();
    }
    if (!page) {
        publish(WavelogTexts::downloadFailed());
        finish(WavelogRun::Outcome::failed);
        return;
    }

    // Ends before the cursor is stored, so a later incremental run asks for this page again.
    if (!page->import) {
        qCWarning(lcDxcc) << "Wavelog: the page after id" << cursor << "holds malformed ADIF";
        publish(WavelogTexts::invalidADIF());
        finish(WavelogRun::Outcome::invalidADIF);
        return;
    }
    // New worked entries are counted as the growth of the set, so the size has to be read before
    // the merge.
    const qsizetype workedBefore = m_store.worked().size();
    const auto imported = m_store.mergeADIF(std::move(*page->import));
    WavelogRun &result = m_run->result;
    result.total += page->count;
    result.newWorked += m_store.worked().size() - workedBefore;
    result.newConfirmations += imported.newChecks;
    // An empty page may name a smaller id than the one sent; the cursor then stays: with 500 sent
    // and 0 answered, it remains 500.
    const qint64 next = std::max(cursor, page->lastID);
    // Stored only after the merge. The other way round, an interruption between the two would skip
    // this page's QSOs in later incremental runs.
    m_preferences.setInteger(cursorKey(m_run->configuration), next);
    result.cursor = next;

    // An empty page completes the run even at the limit. With maxPages at 3, a third page that
    // holds QSOs ends the run as failed, though its QSOs and cursor are kept.
    if (page->count > 0 && m_run->pages >= m_limits.maxPages) {
        qCWarning(lcDxcc) << "Wavelog: stopped after" << m_run->pages << "pages;" << result.total
                          << "QSOs read, the next run continues after id" << next;
        publish(WavelogTexts::downloadFailed());
        finish(WavelogRun::Outcome::failed);
        return;
    }
    // Only an empty page proves that nothing is left, so even a short page is followed by another
    // request.
    if (page->count > 0) {
        publish(WavelogTexts::progress(result.total));
        fetch(next);
        return;
    }
    // The date is recorded only when a complete run reaches its empty last page; one that fails
    // midway leaves the old date, or none, and so stays due.
    const Timestamp now = m_clock.now();
    if (m_run->complete)
        m_preferences.setDate(completeRunKey(m_run->configuration), now);
    publish(WavelogTexts::summary(result.total, result.newWorked, result.newConfirmations, shortDateTime(now)));
    finish(WavelogRun::Outcome::completed);
}

void WavelogSync::finish(WavelogRun::Outcome outcome)
{
    // Raised first, so that answers still under way no longer match. The busy flag, session and
    // run are all cleared before onFinished, which may therefore start another sync at once.
    ++m_generation;
    m_busy = false;
    if (m_session) {
        m_session->deleteLater(); // may be inside one of its completions
        m_session = nullptr;
    }
    WavelogRun result = m_run ? m_run->result : WavelogRun{};
    result.outcome = outcome;
    m_run.reset();
    if (onFinished)
        onFinished(result);
}

void WavelogSync::saveWavelog(const QString &address, const QString &profiles, const QString &keyField,
                              std::function<void(const WavelogSaveResult &)> done)
{
    QPointer<WavelogSync> self(this);
    saveConnection(address, profiles, keyField, [self, done = std::move(done)](const WavelogSaveResult &result) {
        // The result is reported before the restart, so the caller hears of the save ahead of the
        // first download text. The guard is tested afterwards because done may destroy this
        // object.
        done(result);
        if (self && result.saved)
            self->start();
    });
}

void WavelogSync::saveConnection(const QString &address, const QString &profiles, const QString &keyField,
                                 std::function<void(const WavelogSaveResult &)> done)
{
    const auto refuse = [this, &done](const Bilingual &status) {
        // Delayed to the event loop, so a refusal also arrives after the call has returned, like
        // the other results. The timer copies done, since the reference held by refuse ends with
        // this method.
        QTimer::singleShot(0, this, [done, status] { done({status}); });
    };
    if (m_busy) {
        refuse(WavelogTexts::downloadInProgress());
        return;
    }
    const auto configuration = WavelogConfiguration::make(address, profiles);
    if (!configuration) {
        refuse(WavelogTexts::saveFailed());
        return;
    }
    const QString key = trimmed(keyField);
    // Without a typed key the stored one has to serve; storeConnection checks that there is one.
    if (key.isEmpty()) {
        storeConnection(*configuration, done);
        return;
    }
    QPointer<WavelogSync> self(this);
    // The key is stored first, under the identity of the new connection. If that fails, the saved
    // address and profiles stay as they were.
    m_keys.saveKey(configuration->identity(), key,
                   [self, configuration = *configuration, done](const std::optional<KeyStoreError> &error) {
                       if (!self)
                           return;
                       if (error) {
                           done({WavelogTexts::saveFailed()});
                           return;
                       }
                       // A new key: the next run downloads everything again.
                       self->m_preferences.remove(completeRunKey(configuration));
                       self->storeConnection(configuration, done);
                   });
}

void WavelogSync::storeConnection(const WavelogConfiguration &configuration,
                                  const std::function<void(const WavelogSaveResult &)> &done)
{
    QPointer<WavelogSync> self(this);
    // Reading the key back covers both ways in: a key just saved must be readable, and a blank
    // field needs an earlier key for this same identity. Otherwise nothing is written and the
    // operator is asked for one.
    m_keys.readKey(configuration.identity(), [self, configuration, done](const std::optional<QString> &key) {
        if (!self)
            return;
        if (!key || key->isEmpty()) {
            done({WavelogTexts::enterAPIKey()});
            return;
        }
        {
            // The batch ends with this block, before done runs, because done may lead to start,
            // which reads the connection from the preferences again.
            const Preferences::Batch batch(self->m_preferences);
            self->m_preferences.setText(kURLKey, configuration.base().toString(QUrl::FullyEncoded));
            self->m_preferences.setText(kProfilesKey, configuration.profilesText());
        }
        done({WavelogTexts::connectionSaved(), true});
    });
}

} // namespace quorvel
