#pragma once

#include "WavelogKeyStore.h"

#include <QObject>

namespace quorvel {

// The Wavelog keys in the system keychain through QtKeychain: the Keychain on macOS, the
// Credential Manager on Windows, the Secret Service (GNOME Keyring, KWallet) on Linux. One
// generic-password item per account under one service name. Never QtKeychain's plaintext
// fallback: without a working keychain every operation fails.
class KeychainKeyStore final : public QObject, public WavelogKeyStore {
    Q_OBJECT
public:
    explicit KeychainKeyStore(QString service = wavelogService(), QObject *parent = nullptr);

    // The application identifier followed by ".mac.wavelog".
    static QString wavelogService();

    void saveKey(const QString &account, const QString &key, Done done) override;
    void readKey(const QString &account, Found found) override;
    void deleteKey(const QString &account, Done done) override;

private:
    QString m_service;
};

} // namespace quorvel
