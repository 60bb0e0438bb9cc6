#pragma once

#include "TestCertificates.h"
#include "TestHttpsServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace quorvel::test {

// One QSO in the double's logbook, as Wavelog keeps it.
struct WavelogQSO {
    qint64 id = 0;
    qint64 station = 0; // station profile id
    QString call;
    QString band;
    QString name;
    QString gridsquare;
    QString dxcc;
    QString lotwReceived; // LOTW_QSL_RCVD: Y, N, ...; empty: the field is left out
    QString qslReceived;  // QSL_RCVD
};

// A Wavelog server on 127.0.0.1 over HTTPS, answering POST <base>/api/get_contacts_adif the
// way Wavelog's API does:
// - body not JSON: 400 {"status":"failed","reason":"wrong JSON"}; a key it does not know: 401;
//   "station_id" or "fetchfromid" missing: 400; a station the key may not read: 401; an array
//   of stations on a server that predates them (acceptsStationArrays false): 401.
// - a page holds at most the page size ("limit", default 20,000) QSOs of the stations with ids
//   above "fetchfromid", in id order: 200 {"status":"successfull","message":"Export
//   successfull","lastfetchedid":"<id as a string>","exported_qsos":n,"adif":"..."}; with
//   nothing new "exported_qsos" is 0, "lastfetchedid" the fetchfromid it was sent, "adif" null.
// - the ADIF starts "Wavelog ADIF export", ADIF_VER, PROGRAMID, PROGRAMVERSION, EOH; every
//   field ends with CR LF and every record with <EOR> CR LF CR LF; field lengths count
//   characters, not bytes (<NAME:13>Jürgen Müller is 15 bytes of UTF-8).
// A test may make one request (counted from 1) answer with a fault instead.
class WavelogDouble final {
public:
    enum class Fault {
        brokenADIF,       // a tag without its length, the marker count still right
        wrongMarkerCount, // "exported_qsos" one more than the page holds
        noProgress,       // a full page whose "lastfetchedid" is the cursor it was sent
        redirect,         // 302 to an address that answers a valid empty page
        unauthorized,     // 401
        serverError,      // 500
        htmlPage,         // 200 with a web page
        silent,           // never answers
        oversized,        // the valid page followed by 100 MiB of blanks, its length announced
        oversizedUnannounced, // the same without a Content-Length
        trickle,          // the valid page one byte every 20 ms
    };

    // basePath: where Wavelog is installed on the server, such as "/index.php"; empty for the root.
    explicit WavelogDouble(const TestCertificates &certificates, QString basePath = {});

    // The address an operator types: https://127.0.0.1:PORT and the base path.
    QString address() const;
    QString endpointPath() const { return m_basePath + QStringLiteral("/api/get_contacts_adif"); }

    void addQSO(const WavelogQSO &qso) { m_logbook.append(qso); }
    // A read-only key that may read these station profiles.
    void allowKey(const QString &key, const QList<qint64> &stations);
    void setPageSize(int qsos) { m_pageSize = qsos; }
    void setAcceptsStationArrays(bool accepts) { m_acceptsStationArrays = accepts; }
    void failAt(int request, Fault fault) { m_faults.insert(request, fault); }
    // A server gone wrong that makes up a page of fresh QSOs with new ids for every request, for ever.
    void setEndless(bool endless) { m_endless = endless; }

    // The JSON bodies received so far, in order (an empty object for one that is not JSON).
    const QList<QJsonObject> &requests() const { return m_requests; }
    // The head of the latest request to the endpoint.
    QByteArray lastHead() const { return m_server.lastRequestHead(endpointPath()); }
    // The bytes of all answers the clients took, header fields included.
    qint64 bytesSent() const { return m_server.bytesSent(endpointPath()); }
    // Whether a client followed the redirect fault to its target.
    bool redirectFollowed() const;

    // A small logbook with names in many scripts. Station profile 1: K1ABC (unconfirmed) and four
    // confirmed QSOs, DL1ABC 20m (DXCC 230, JO62QM), KH6ABC 15m (110, BL11), DL2XYZ 40m (230),
    // K9ZZ 10m (291, EN52), ids 101 to 120; profile 2: EA8XYZ 20m (29, IL18, confirmed) and
    // W1AW 20m (unconfirmed), ids 105 and 111.
    static QList<WavelogQSO> sampleLogbook();

    // Wavelog's ADIF export of these QSOs.
    static QByteArray exportADIF(const QList<WavelogQSO> &qsos);

private:
    TestHttpsServer::Response answer(const TestHttpsServer::Request &request);

    TestHttpsServer m_server;
    QString m_basePath;
    QList<WavelogQSO> m_logbook;
    QHash<QString, QSet<qint64>> m_keys;
    int m_pageSize = 20'000;
    bool m_acceptsStationArrays = true;
    bool m_endless = false;
    QHash<int, Fault> m_faults;
    QList<QJsonObject> m_requests;
};

} // namespace quorvel::test
