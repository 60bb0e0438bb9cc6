#include "StationDX.h"

namespace quorvel {

QString DXAlert::identifier() const
{
    return call + u'|' + band + u'|' + QString::number(entity) + u'|' + QString::number(rawValue(need));
}

quint64 DXAlert::digest() const
{
    // Two different alerts share a digest with a chance of about n²/2⁶⁵ after n alerts: one in
    // ten million after a million stations.
    static_assert(sizeof(size_t) == sizeof(quint64), "a 64-bit digest");
    const QString text = identifier();
    return qHashBits(text.constData(), size_t(text.size()) * sizeof(QChar), 0x51a7'10e5'd1ce'5eedULL);
}

} // namespace quorvel
