#include "WavelogFixture.h"

#include "support/EventLoop.h"

#include <QJsonObject>

namespace quorvel::test {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

TestCertificates *WavelogFixture::s_certificates = nullptr;

void WavelogFixture::SetUpTestSuite()
{
    s_certificates = new TestCertificates;
}

void WavelogFixture::TearDownTestSuite()
{
    delete s_certificates;
    s_certificates = nullptr;
}

WavelogFixture::WavelogFixture()
{
    m_transport = std::make_unique<WebTransport>(*TlsTrust::withExtraAuthorities({s_certificates->caFile()}));
    m_wavelog = std::make_unique<WavelogDouble>(*s_certificates, u"/index.php"_s);
    for (const WavelogQSO &qso : WavelogDouble::sampleLogbook())
        m_wavelog->addQSO(qso);
    m_wavelog->setPageSize(3);
    m_wavelog->allowKey(QString::fromLatin1(kKey), {1, 2});
    UIStrings::setEnglish(true);
}

WavelogFixture::~WavelogFixture()
{
    m_sync.reset();
}

WavelogSync &WavelogFixture::sync()
{
    if (!m_sync) {
        m_sync = std::make_unique<WavelogSync>(store(), preferences(), *m_transport, keyStore(), m_clock,
                                               m_autoInterval, m_limits);
        m_sync->onStatus = [this](const QString &status) { m_statuses.append(status); };
        m_sync->onFinished = [this](const WavelogRun &run) { m_runs.append(run); };
    }
    return *m_sync;
}

void WavelogFixture::saveConnection(const QString &profiles)
{
    preferences().setText(u"wavelogURL"_s, m_wavelog->address());
    preferences().setText(u"wavelogProfiles"_s, profiles);
}

WavelogConfiguration WavelogFixture::configuration()
{
    return *sync().configuration();
}

std::optional<WavelogRun> WavelogFixture::run(bool full)
{
    const qsizetype before = m_runs.size();
    sync().sync(full);
    if (!waitUntil([&] { return m_runs.size() > before; }, 30s))
        return std::nullopt;
    return m_runs.last();
}

std::optional<WavelogSaveResult> WavelogFixture::save(const QString &address, const QString &profiles,
                                                      const QString &key)
{
    std::optional<WavelogSaveResult> result;
    sync().saveWavelog(address, profiles, key, [&](const WavelogSaveResult &saved) { result = saved; });
    waitUntil([&] { return result.has_value(); }, 20s);
    return result;
}

QList<qint64> WavelogFixture::requestedCursors() const
{
    QList<qint64> cursors;
    for (const QJsonObject &request : m_wavelog->requests())
        cursors.append(request.value(u"fetchfromid"_s).toInteger(-1));
    return cursors;
}

} // namespace quorvel::test
