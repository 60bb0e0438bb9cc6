/*
 * Plays a Wavelog server's contacts export over TestHttpsServer, with faults that can be set for
 * single requests. The constructor routes the endpoint to answer(), which records the request,
 * applies a fault that replaces the whole answer, checks key and stations, and then builds a page
 * from m_logbook through exportADIF(). The remaining faults spoil that page or the way it is sent.
 * Paging rests on ids: a client passes the lastfetchedid of one page as fetchfromid of the next,
 * until a page comes back empty.
 */
#include "WavelogDouble.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quorvel::test {

using namespace Qt::Literals::StringLiterals;
using Response = TestHttpsServer::Response;

namespace {

const QByteArray kJson = "application/json; charset=utf-8";
// Lies apart from the export endpoint, so the server's request count for this path shows whether a
// client followed the redirect.
const QString kRedirectTarget = u"/moved/api/get_contacts_adif"_s;

Response failed(int status, const char *reason)
{
    const QJsonObject body{{u"status"_s, u"failed"_s}, {u"reason"_s, QString::fromUtf8(reason)}};
    return {status, kJson, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// PHP's mb_strlen: characters, not bytes.
QByteArray field(const char *name, const QString &value)
{
    // The length counts code points while the value goes out as UTF-8: "Zoë" is written with
    // length 3 although it takes 4 bytes.
    return '<' + QByteArray(name) + ':' + QByteArray::number(value.toUcs4().size()) + '>' + value.toUtf8() + "\r\n";
}

// An integer of the request, as PHP reads it; nothing when absent or not a number.
std::optional<qint64> integer(const QJsonValue &value)
{
    // A number with a fraction, such as 1.5, comes out as 0, the default of toInteger().
    if (value.isDouble())
        return value.toInteger();
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

} // namespace

WavelogDouble::WavelogDouble(const TestCertificates &certificates, QString basePath)
    : m_server(certificates), m_basePath(std::move(basePath))
{
    // The handler holds this object's address, so the object must stay where it was built for as
    // long as the server answers.
    m_server.setHandler(endpointPath(), [this](const TestHttpsServer::Request &request) { return answer(request); });
    // Where the redirect fault points: a valid answer, so following it would end the run well.
    m_server.setResponse(kRedirectTarget, {200, kJson, R"({"status":"successfull","message":"Export successfull",)"
                                                       R"("lastfetchedid":0,"exported_qsos":0,"adif":null})"});
}

QString WavelogDouble::address() const
{
    return u"https://127.0.0.1:%1%2"_s.arg(m_server.port()).arg(m_basePath);
}

bool WavelogDouble::redirectFollowed() const
{
    return m_server.requests(kRedirectTarget) > 0;
}

void WavelogDouble::allowKey(const QString &key, const QList<qint64> &stations)
{
    // A second call for the same key replaces its stations instead of adding to them.
    m_keys.insert(key, QSet<qint64>(stations.begin(), stations.end()));
}

QList<WavelogQSO> WavelogDouble::sampleLogbook()
{
    // Id 120 stands before 101, so pages come out in order only because answer() sorts them.
    return {
        {120, 1, u"K9ZZ"_s, u"10m"_s, u"Renée Ødegård"_s, u"EN52"_s, u"291"_s, u""_s, u"Y"_s},
        {101, 1, u"DL1ABC"_s, u"20m"_s, u"Jürgen Müller"_s, u"JO62QM"_s, u"230"_s, u"Y"_s, u""_s},
        {102, 1, u"K1ABC"_s, u"40m"_s, u"Zoë Ångström"_s, u""_s, u"291"_s, u""_s, u"N"_s},
        {105, 2, u"EA8XYZ"_s, u"20m"_s, u"José Núñez"_s, u"IL18"_s, u"29"_s, u"N"_s, u"Y"_s},
        {107, 1, u"KH6ABC"_s, u"15m"_s, u"大田 浩二"_s, u"BL11"_s, u"110"_s, u"Y"_s, u""_s},
        {110, 1, u"DL2XYZ"_s, u"40m"_s, u"Björn Weiß"_s, u""_s, u"230"_s, u"Y"_s, u"N"_s},
        {111, 2, u"W1AW"_s, u"20m"_s, u"Hiram Percy Maxim"_s, u""_s, u"291"_s, u"N"_s, u""_s},
    };
}

QByteArray WavelogDouble::exportADIF(const QList<WavelogQSO> &qsos)
{
    QByteArray adif = "Wavelog ADIF export\r\n";
    adif += field("ADIF_VER", u"3.1.4"_s);
    adif += field("PROGRAMID", u"Wavelog"_s);
    adif += field("PROGRAMVERSION", u"2.0.5"_s);
    adif += "<EOH>\r\n\r\n";
    for (const WavelogQSO &qso : qsos) {
        adif += field("CALL", qso.call);
        adif += field("BAND", qso.band);
        adif += field("MODE", u"FT8"_s);
        // Optional fields are left out when empty, not written with length 0.
        if (!qso.name.isEmpty())
            adif += field("NAME", qso.name);
        if (!qso.gridsquare.isEmpty())
            adif += field("GRIDSQUARE", qso.gridsquare);
        adif += field("DXCC", qso.dxcc);
        if (!qso.lotwReceived.isEmpty())
            adif += field("LOTW_QSL_RCVD", qso.lotwReceived);
        if (!qso.qslReceived.isEmpty())
            adif += field("QSL_RCVD", qso.qslReceived);
        adif += field("STATION_ID", QString::number(qso.station));
        adif += "<EOR>\r\n\r\n";
    }
    return adif;
}

Response WavelogDouble::answer(const TestHttpsServer::Request &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // Recorded before any check, so refused requests count towards the fault numbers, which start
    // at 1. A body that is no JSON object is recorded as an empty one.
    m_requests.append(document.object());
    const int number = int(m_requests.size());

    const auto fault = m_faults.constFind(number);
    // These cases come before the key check, so they strike even a request that would be refused.
    if (fault != m_faults.cend()) {
        switch (*fault) {
        case Fault::redirect:
            return {302, "text/html", "", false,
                    {{"Location", u"https://127.0.0.1:%1%2"_s.arg(m_server.port()).arg(kRedirectTarget).toUtf8()}}};
        case Fault::unauthorized:
            return failed(401, "missing api key");
        case Fault::serverError:
            return {500, "text/html", "<html><body>Internal Server Error</body></html>"};
        case Fault::htmlPage:
            return {200, "text/html; charset=UTF-8", "<!DOCTYPE html><html><body>Wavelog login</body></html>"};
        case Fault::silent:
            return {.silent = true};
        default:
            break; // the page is made below and spoiled there
        }
    }

    if (request.method != "POST" || error.error != QJsonParseError::NoError || !document.isObject())
        return failed(400, "wrong JSON");
    const QJsonObject body = document.object();
    const auto allowed = m_keys.constFind(body.value(u"key"_s).toString());
    if (allowed == m_keys.cend())
        return failed(401, "missing api key");
    const QJsonValue stationValue = body.value(u"station_id"_s);
    const auto after = integer(body.value(u"fetchfromid"_s));
    if (stationValue.isUndefined() || !after)
        return failed(400, "missing fields");

    QSet<qint64> stations;
    if (stationValue.isArray()) {
        if (!m_acceptsStationArrays)
            return failed(401, "station id does not belong to the API key");
        // An id that can't be read becomes -1, which the check below refuses unless the key was
        // allowed that very number.
        for (const QJsonValue &id : stationValue.toArray())
            stations.insert(integer(id).value_or(-1));
    } else {
        stations.insert(integer(stationValue).value_or(-1));
    }
    // One foreign station refuses the whole request; the answer is not narrowed to the permitted
    // ones.
    for (const qint64 station : stations)
        if (!allowed->contains(station))
            return failed(401, "station id does not belong to the API key");
    const qint64 limit = integer(body.value(u"limit"_s)).value_or(m_pageSize);

    if (m_endless) { // a page's worth of fresh QSOs, so that every page is full
        // Starts from the larger of fetchfromid and the highest id in the logbook, so the new QSOs
        // pass the filter below and no id repeats. With both at 120 and a page size of 3, they get
        // 121, 122 and 123.
        qint64 id = *after;
        for (const WavelogQSO &qso : std::as_const(m_logbook))
            id = std::max(id, qso.id);
        for (int i = 0; i < m_pageSize; ++i) {
            WavelogQSO made;
            made.id = ++id;
            // Any station of the request will do, since the filter below lets all of them through.
            made.station = *stations.cbegin();
            made.call = u"K%1AA"_s.arg(id);
            made.band = u"20m"_s;
            made.dxcc = u"291"_s;
            m_logbook.append(made);
        }
    }
    QList<WavelogQSO> page;
    // Sorting a copy leaves m_logbook in the order it was filled.
    QList<WavelogQSO> sorted = m_logbook;
    std::sort(sorted.begin(), sorted.end(), [](const WavelogQSO &a, const WavelogQSO &b) { return a.id < b.id; });
    // The comparison is strict because fetchfromid names a QSO the client already has. With the
    // sample logbook, station 1, fetchfromid 102 and limit 2, the page holds 107 and 110, and
    // lastfetchedid becomes 110.
    for (const WavelogQSO &qso : sorted)
        if (qso.id > *after && stations.contains(qso.station) && page.size() < limit)
            page.append(qso);

    QJsonObject answer{{u"status"_s, u"successfull"_s}, {u"message"_s, u"Export successfull"_s}};
    if (page.isEmpty()) {
        // Echoes the value just as it was sent, so a number stays a number and text stays text.
        answer.insert(u"lastfetchedid"_s, body.value(u"fetchfromid"_s));
        answer.insert(u"exported_qsos"_s, 0);
        answer.insert(u"adif"_s, QJsonValue::Null);
    } else {
        QByteArray adif = exportADIF(page);
        qint64 count = page.size();
        qint64 last = page.last().id;
        // These three need a page with QSOs, so on an empty page they change nothing. brokenADIF
        // turns "<CALL:5>K1ABC" into "<CALL><X:5>K1ABC", which leaves CALL without a length.
        // wrongMarkerCount announces one QSO more than there are EOR markers, and noProgress hands
        // back the client's own fetchfromid, so its next request would fetch the same page again.
        if (fault != m_faults.cend()) {
            if (*fault == Fault::brokenADIF)
                adif.replace("<CALL:", "<CALL><X:");
            else if (*fault == Fault::wrongMarkerCount)
                ++count;
            else if (*fault == Fault::noProgress)
                last = *after;
        }
        // The database hands PHP the id as text.
        answer.insert(u"lastfetchedid"_s, QString::number(last));
        answer.insert(u"exported_qsos"_s, count);
        answer.insert(u"adif"_s, QString::fromUtf8(adif));
    }
    Response response{200, kJson, QJsonDocument(answer).toJson(QJsonDocument::Compact)};
    // Works on empty pages too, as only the sending changes. With an allowance of 20 MiB the
    // padding is 100 MiB; with 68 MiB it is 136. A trickled answer sends a byte every 20 ms, so a
    // body of 1000 bytes takes about 20 seconds.
    if (fault != m_faults.cend()) {
        if (*fault == Fault::oversized || *fault == Fault::oversizedUnannounced) {
            // Far more than a connection holds in flight, so a cut-off answer shows.
            response.padding = std::max(100LL * 1024 * 1024, 2 * TestHttpsServer::inFlightAllowance());
            response.withoutLength = *fault == Fault::oversizedUnannounced;
        } else if (*fault == Fault::trickle) {
            response.drip = std::chrono::milliseconds(20);
        }
    }
    return response;
}

} // namespace quorvel::test
