#pragma once

#include "StoreFixture.h"
#include "dxcc/WavelogSync.h"
#include "support/TestCertificates.h"
#include "support/WavelogDouble.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel::test {

// A DXCC store (StoreFixture) and a Wavelog synchronization against the Wavelog double over
// HTTPS on loopback, with the sample logbook, a page size of three and the read key
// "read-key-1" for profiles 1 and 2. The synchronization is made on first use with the key
// store keyStore() gives; statuses and results are collected.
class WavelogFixture : public StoreFixture {
protected:
    static constexpr auto kKey = "read-key-1";

    static void SetUpTestSuite();
    static void TearDownTestSuite();

    WavelogFixture();
    ~WavelogFixture() override;

    virtual WavelogKeyStore &keyStore() = 0;
    WavelogSync &sync();
    // Stores the connection in the preferences, as the save action does.
    void saveConnection(const QString &profiles = QStringLiteral("1"));
    // The stored connection (it must be usable).
    WavelogConfiguration configuration();

    // Runs sync(full) and waits until it finishes; nothing when it did not in time.
    std::optional<WavelogRun> run(bool full = false);
    std::optional<WavelogSaveResult> save(const QString &address, const QString &profiles, const QString &key);
    QList<qint64> requestedCursors() const;

    static TestCertificates *s_certificates;
    std::unique_ptr<WavelogDouble> m_wavelog;
    std::chrono::milliseconds m_autoInterval = WavelogSync::kAutoInterval;
    WavelogLimits m_limits; // set before the synchronization is made
    std::unique_ptr<WavelogSync> m_sync;
    QStringList m_statuses;
    QList<WavelogRun> m_runs;
};

} // namespace quorvel::test
