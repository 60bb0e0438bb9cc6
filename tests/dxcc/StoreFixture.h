#pragma once

#include "dxcc/CTYUpdate.h"
#include "dxcc/DXCCStore.h"
#include "common/Preferences.h"
#include "support/FakeClock.h"
#include "web/WebTransport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// A DXCC store on temporary files: preferences, a data folder, and the small CTY.DAT and entity
// list of CtySamples as the shipped data, and its CTY.DAT update from m_host. restart() builds a
// new store on the same files, the way the next launch of the program would.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture();

    DXCCStore &store();
    DXCCStore &restart();
    CTYUpdate &ctyUpdate();

    QString dataFolder() const { return m_dir.path() + QStringLiteral("/Quorvel"); }
    QString downloadedFile() const { return dataFolder() + QStringLiteral("/cty.dat"); }
    Preferences &preferences();
    static void writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);

    QTemporaryDir m_dir;
    FakeClock m_clock;
    DXCCSources m_sources;
    QString m_host = QStringLiteral("127.0.0.1:1");
    std::unique_ptr<WebTransport> m_transport = std::make_unique<WebTransport>();
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<DXCCStore> m_store;
    std::unique_ptr<CTYUpdate> m_ctyUpdate;
    int m_changes = 0;
};

} // namespace quorvel::test
