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
        m_store = std::make_unique<DXCCStore>(preferences(), *m_transport, dataFolder(), m_host, m_clock, m_sources);
        m_store->onChange = [this] { ++m_changes; };
    }
    return *m_store;
}

DXCCStore &StoreFixture::restart()
{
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
