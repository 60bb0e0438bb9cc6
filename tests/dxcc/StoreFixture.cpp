#include "StoreFixture.h"

#include "CtySamples.h"

#include <QFile>

namespace quorvel::test {

StoreFixture::StoreFixture()
{
    m_sources.entityList = m_dir.path() + QStringLiteral("/entities.json");
    m_sources.bundledCty = m_dir.path() + QStringLiteral("/bundled-cty.dat");
    writeFile(m_sources.entityList, storeEntities());
    writeFile(m_sources.bundledCty, storeCty().toUtf8());
}

Preferences &StoreFixture::preferences()
{
    if (!m_preferences)
        m_preferences = std::make_unique<Preferences>(m_dir.path() + QStringLiteral("/preferences.json"));
    return *m_preferences;
}

DXCCStore &StoreFixture::store()
{
    if (!m_store) {
        m_store = std::make_unique<DXCCStore>(preferences(), dataFolder(), m_clock, m_sources);
        m_store->onChange = [this] { ++m_changes; };
    }
    return *m_store;
}

CTYUpdate &StoreFixture::ctyUpdate()
{
    if (!m_ctyUpdate)
        m_ctyUpdate =
            std::make_unique<CTYUpdate>(store(), preferences(), *m_transport, m_host, m_clock, m_sources.ctyDownload);
    return *m_ctyUpdate;
}

DXCCStore &StoreFixture::restart()
{
    m_ctyUpdate.reset();
    m_store.reset();
    m_preferences.reset();
    return store();
}

void StoreFixture::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray StoreFixture::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace quorvel::test
