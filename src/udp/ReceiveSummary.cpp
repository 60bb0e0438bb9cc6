/*
 * Builds the receive log's summary text by concatenation: a fixed phrase for an unreadable
 * datagram, or a header to which a status or decode part is appended. Those parts begin with a
 * space, so the caller adds no separator.
 */
#include "ReceiveSummary.h"

namespace quorvel::ReceiveSummary {

QString unparsed()
{
    return QStringLiteral("Unparsed datagram");
}

QString header(quint32 type, const QString &id)
{
    return QStringLiteral("WSJT-X type=") + QString::number(type) + QStringLiteral(" client=") + id;
}

QString status(quint64 frequency, const QString &mode)
{
    return QStringLiteral(" STATUS frequency=") + QString::number(frequency) + QStringLiteral(" Hz mode=") + mode;
}

QString decode(const Decode &decode, const std::optional<QString> &band)
{
    // An unknown band still fills its field, as band=?.
    return QStringLiteral(" DECODE time=") + isoUtcSeconds(decode.time()) + QStringLiteral(" band=")
         + band.value_or(QStringLiteral("?")) + QStringLiteral(" mode=") + decode.mode() + QStringLiteral(" snr=")
         + QString::number(decode.snr()) + QStringLiteral(" dB message=") + decode.text();
}

} // namespace quorvel::ReceiveSummary
