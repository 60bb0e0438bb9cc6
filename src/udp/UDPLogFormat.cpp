/*
 * Turns a received datagram into one line of the daily log and reads such a line back. Writing
 * ends in line, which joins the time, the two cleaned texts and the Base64 field with tabs;
 * reading ends in parseLine, which splits at the tabs and checks the time and the Base64 strictly.
 * timeText and parseTime are a pair: a change to the layout in one needs the same change in the
 * other. Callers of parseLine sort out header and empty lines with isComment first, as those would
 * come back as errors.
 */
#include "UDPLogFormat.h"

#include <QList>

#include <chrono>

namespace quorvel::UDPLogFormat {

const QByteArray kHeader = QByteArrayLiteral("# Quorvel UDP receive log \xc2\xb7 UTC dates/times \xc2\xb7 UTF-8\n"
                                             "# received UTC / source / decoded summary / original datagram Base64\n");

namespace {

constexpr QStringView kBase64Prefix = u"BASE64=";

// Reads a fixed number of decimal digits; no value when any of them is not one.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    // Indexes text without a length check; parseTime has already insisted on 27 characters.
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QString fileName(Timestamp received)
{
    // isoUtcMillis gives 2024-03-09T17:05:42.318Z: the date is its first ten characters.
    return QStringLiteral("Quorvel-UDP-") + isoUtcMillis(received).left(10) + QStringLiteral(".txt");
}

QString timeText(Timestamp received)
{
    // The T at position 10 becomes a blank and the final Z goes: 2024-03-09T17:05:42.318Z turns
    // into 2024-03-09 17:05:42.318 UTC, the 27 characters parseTime expects.
    QString text = isoUtcMillis(received);
    text[10] = u' ';
    text.chop(1);
    return text + QStringLiteral(" UTC");
}

QString cleanField(QString text)
{
    // Each character is replaced on its own, so a CR LF pair becomes two blanks.
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\t', u' ');
    return text;
}

QByteArray line(QByteArrayView datagram, const QString &source, const QString &summary, Timestamp received)
{
    QByteArray out = (timeText(received) + u'\t' + cleanField(source) + u'\t' + cleanField(summary) + u'\t').toUtf8();
    out += "BASE64=";
    // toBase64 adds no line breaks, so a large datagram still stays on one line. An empty one
    // leaves the bare prefix, which parseLine reads back as an empty datagram.
    out += datagram.toByteArray().toBase64();
    out += '\n';
    return out;
}

bool isComment(QStringView line)
{
    return line.isEmpty() || line.startsWith(u'#');
}

std::optional<Timestamp> parseTime(QStringView text)
{
    // 0123456789012345678901234567
    // 2024-03-09 17:05:42.318 UTC
    if (text.size() != 27 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':' || text[19] != u'.' || text.sliced(23) != u" UTC")
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    const auto millis = digits(text, 20, 3);
    if (!year || !month || !day || !hour || !minute || !second || !millis || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)), std::chrono::day(unsigned(*day))};
    // Catches dates made of good digits that the calendar lacks: 2023-02-29 is refused, 2024-02-29
    // passes.
    if (!date.ok())
        return std::nullopt;
    return Timestamp(sys_days(date)) + hours(*hour) + minutes(*minute) + std::chrono::seconds(*second)
         + milliseconds(*millis);
}

Expected<Record, QString> parseLine(QStringView line)
{
    // split keeps empty parts, so an empty source or summary still counts as a field, while one
    // stray tab makes five and the line is refused.
    const auto fields = line.split(u'\t');
    if (fields.size() != 4)
        return QStringLiteral("%1 tab-separated fields instead of 4").arg(fields.size());
    const auto received = parseTime(fields[0]);
    if (!received)
        return QStringLiteral("the reception time is not yyyy-MM-dd HH:mm:ss.SSS UTC");
    if (!fields[3].startsWith(kBase64Prefix))
        return QStringLiteral("the datagram field does not start with BASE64=");
    const QByteArray encoded = fields[3].sliced(kBase64Prefix.size()).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Only the canonical form with padding is what the log writes; anything else is damage.
    if (!decoded || decoded.decoded.toBase64() != encoded)
        return QStringLiteral("the datagram is not standard Base64");
    return Record{*received, fields[1].toString(), fields[2].toString(), decoded.decoded};
}

} // namespace quorvel::UDPLogFormat
