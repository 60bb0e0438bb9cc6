#pragma once

#include "CTYDatabase.h"
#include "web/WebTransport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class DXCCStore;
class Preferences;

// The daily download of a fresh CTY.DAT from the web server that publishes it: at most one at a
// time, at most one attempt a day unless forced. A download is parsed before it replaces the
// stored file, and installed into the DXCC store only when both succeeded. Owns the moment of
// the last attempt ("dxChecked"). Owned by the application core beside the store; the DXCC
// window forces it. Main thread only.
class CTYUpdate final : public QObject {
    Q_OBJECT
public:
    static const QString kDefaultHost;

    // host: the web server (host[:port]) that publishes /bigcty/cty.dat; limits: how long the
    // download may wait for the next byte and take in all.
    CTYUpdate(DXCCStore &store, Preferences &preferences, WebTransport &transport, QString host, const Clock &clock,
              TransferLimits limits, QObject *parent = nullptr);

    // Downloads a fresh CTY.DAT when due (forced, or a day after the last attempt). completion
    // gets the status to show: the store's dataStatus() after success, the failure text
    // otherwise. Ignored while a download runs; a call that is not due does nothing and calls
    // nothing.
    void update(bool force, std::function<void(const QString &)> completion = {});
    bool busy() const { return m_busy; }

private:
    // The answer checked, parsed, then written over the stored file at path; nothing when
    // either failed. Runs on any thread.
    static std::optional<CTYDatabase> acceptDownload(const HttpResponse &response, const QString &path);
    // Installs the parsed database into the store, or reports the failure.
    void finishUpdate(std::optional<CTYDatabase> database, const std::function<void(const QString &)> &completion);

    DXCCStore &m_store;
    Preferences &m_preferences;
    WebTransport &m_transport;
    const Clock &m_clock;
    QString m_host;
    TransferLimits m_limits;
    bool m_busy = false;
};

} // namespace quorvel
