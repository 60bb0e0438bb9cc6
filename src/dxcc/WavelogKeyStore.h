#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// A failure of the secret store: its own status code and description (never the secret).
struct KeyStoreError final {
    int code = 0;
    QString description;
};

// Where the Wavelog API keys live, one per connection identity (the account). The system
// keychain in the program; tests of the synchronization logic may hand in another store.
// Every operation completes later, on the main thread, never inside the call; a store that is
// destroyed first completes nothing.
class WavelogKeyStore {
public:
    virtual ~WavelogKeyStore() = default;

    using Done = std::function<void(const std::optional<KeyStoreError> &)>;
    using Found = std::function<void(const std::optional<QString> &)>;

    // Replaces the account's key or adds it.
    virtual void saveKey(const QString &account, const QString &key, Done done) = 0;
    // The account's key; nothing when there is none or it cannot be read.
    virtual void readKey(const QString &account, Found found) = 0;
    // Removes the account's key; a missing one is no failure.
    virtual void deleteKey(const QString &account, Done done) = 0;
};

} // namespace quorvel
