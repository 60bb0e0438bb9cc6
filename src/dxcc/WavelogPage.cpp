#include "WavelogPage.h"

#include "WavelogResponse.h"

namespace quorvel {

Expected<WavelogPage, WavelogError> WavelogPage::read(QByteArray body, const QSet<qint64> &entityIDs)
{
    auto response = WavelogResponse::read(std::move(body));
    if (!response)
        return response.error();
    WavelogPage page{response->count, response->lastID, std::nullopt};
    // The ADIF goes as soon as its bytes are made: a page is held at most about three times.
    const QByteArray utf8 = response->adif.toUtf8();
    response->adif = QString();
    if (auto collected = collectADIF(utf8, entityIDs))
        page.import = std::move(*collected);
    return page;
}

} // namespace quorvel
