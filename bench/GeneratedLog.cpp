/*
 * Builds an ADIF text in memory: a header closed by <EOH>, then one record per QSO, with a single
 * lambda writing the fields and working out their length tags. The random generator starts from
 * the same constant seed on each call. Call, grid square, band, LoTW confirmation and entity
 * number are drawn per record; the other fields are constant. A count of zero gives the header
 * alone.
 */
#include "GeneratedLog.h"

#include <QRandomGenerator>

#include <iterator>

namespace quorvel::bench {

QByteArray generatedLog(int qsos)
{
    static const char *const prefixes[] = {"DL", "K", "W", "JA", "EA8", "VK", "PY", "G", "F", "I", "UA9", "ZL", "LU", "VE"};
    // Parallel to prefixes: one index picks from both, so an entry must be added or removed in
    // both. Index 4, for instance, gives EA8 and 29.
    static const int entities[] = {230, 291, 291, 339, 29, 150, 108, 223, 227, 248, 15, 170, 100, 1};
    static const char *const bands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};
    QRandomGenerator random(20240101);
    QByteArray log = "Generated for the import benchmark\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>Quorvel <EOH>\n";
    log.reserve(qsos * 320);
    const auto field = [&log](const char *name, const QByteArray &value) {
        log += '<';
        log += name;
        // The tag carries the value's length in bytes, so FT8 as MODE becomes <MODE:3>FT8 and a
        // space.
        log += ':' + QByteArray::number(value.size()) + '>' + value + ' ';
    };
    for (int i = 0; i < qsos; ++i) {
        const int p = int(random.bounded(quint32(std::size(prefixes))));
        const QByteArray call = prefixes[p] + QByteArray::number(random.bounded(10)) + char('A' + random.bounded(26))
                              + char('A' + random.bounded(26)) + char('A' + random.bounded(26));
        const bool confirmed = random.bounded(2) == 0;
        field("CALL", call);
        // The number runs from 10 to 99, which keeps it at two digits and the locator at six
        // characters.
        field("GRIDSQUARE", QByteArray("JO") + QByteArray::number(10 + random.bounded(90)) + "QM");
        field("MODE", "FT8");
        field("RST_SENT", "-10");
        field("RST_RCVD", "-12");
        field("QSO_DATE", "20240612");
        field("TIME_ON", "123456");
        field("QSO_DATE_OFF", "20240612");
        field("TIME_OFF", "123615");
        field("BAND", bands[random.bounded(quint32(std::size(bands)))]);
        field("FREQ", "14.075123");
        field("STATION_CALLSIGN", "W9XYZ");
        field("MY_GRIDSQUARE", "EN52AB");
        field("TX_PWR", "100");
        field("LOTW_QSL_RCVD", confirmed ? "Y" : "N");
        field("QSL_RCVD", "N");
        field("DXCC", QByteArray::number(entities[p]));
        field("CQZ", "14");
        field("COMMENT", "FT8  Sent: -10  Rcvd: -12");
        log += "<EOR>\n";
    }
    return log;
}

} // namespace quorvel::bench
