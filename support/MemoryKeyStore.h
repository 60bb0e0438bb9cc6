#pragma once

#include "dxcc/WavelogKeyStore.h"

#include <QHash>
#include <QObject>
#include <QTimer>

namespace quorvel::test {

// Keys in memory for the synchronization logic tests; completes on the next event-loop turn as
// the keychain does. failSaves makes every save fail as a locked or missing keychain does.
class MemoryKeyStore final : public WavelogKeyStore {
public:
    QHash<QString, QString> keys;
    bool failSaves = false;

    void saveKey(const QString &account, const QString &key, Done done) override
    {
        QTimer::singleShot(0, &m_context, [this, account, key, done = std::move(done)] {
            if (failSaves) {
                done(KeyStoreError{5, QStringLiteral("No keychain service available")});
                return;
            }
            keys.insert(account, key);
            done(std::nullopt);
        });
    }
    void readKey(const QString &account, Found found) override
    {
        QTimer::singleShot(0, &m_context, [this, account, found = std::move(found)] {
            found(keys.contains(account) ? std::optional<QString>(keys.value(account)) : std::nullopt);
        });
    }
    void deleteKey(const QString &account, Done done) override
    {
        QTimer::singleShot(0, &m_context, [this, account, done = std::move(done)] {
            keys.remove(account);
            done(std::nullopt);
        });
    }

private:
    QObject m_context; // completions die with the store
};

} // namespace quorvel::test
