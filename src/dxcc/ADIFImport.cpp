#include "ADIFImport.h"

#include "ADIFReader.h"
#include "DXCCStore.h"
#include "radio/CallSign.h"
#include "radio/Maidenhead.h"
#include "radio/TextRules.h"

#include <QStringBuilder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

// The fields an import reads, by their index in the filter.
struct ImportField {
    enum : int { Call, Band, LotwReceived, QslReceived, GridSquare, Dxcc, LotwDxcc };
};

const ADIFFieldFilter &importFilter()
{
    static const ADIFFieldFilter filter{QLatin1StringView("CALL"),          QLatin1StringView("BAND"),
                                        QLatin1StringView("LOTW_QSL_RCVD"), QLatin1StringView("QSL_RCVD"),
                                        QLatin1StringView("GRIDSQUARE"),    QLatin1StringView("DXCC"),
                                        QLatin1StringView("APP_LOTW_DXCC")};
    return filter;
}

// A worked element, "CALL|band", as its bytes padded with zeros: ordered as the texts are, and a
// logbook of them is sorted and made distinct before a single text is built. A call has at most
// 24 characters and a band 6, so every element fits.
struct WorkedKey {
    quint64 head; // the first eight bytes, big-endian: settles nearly every comparison
    std::array<char, 32> text;

    friend bool operator<(const WorkedKey &a, const WorkedKey &b)
    {
        return a.head != b.head ? a.head < b.head : std::memcmp(a.text.data(), b.text.data(), a.text.size()) < 0;
    }
    friend bool operator==(const WorkedKey &a, const WorkedKey &b) { return a.text == b.text; }
};

// call: upper-case ASCII that passed validCall.
WorkedKey workedKey(QStringView call, qsizetype bandIndex)
{
    static const auto bandNames = [] {
        std::array<QByteArray, 32> names;
        for (qsizetype b = 0; b < DXCCStore::bands().size(); ++b)
            names[std::size_t(b)] = DXCCStore::bands()[b].toLatin1();
        return names;
    }();
    WorkedKey key{0, {}};
    char *out = key.text.data();
    for (const QChar c : call)
        *out++ = char(c.unicode());
    *out++ = '|';
    const QByteArray &band = bandNames[std::size_t(bandIndex)];
    std::memcpy(out, band.constData(), std::size_t(band.size()));
    key.head = qFromBigEndian<quint64>(key.text.data());
    return key;
}

template <class T>
void makeDistinct(std::vector<T> &keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

} // namespace

Parsed<ADIFImport> collectADIF(QByteArrayView utf8, const QSet<qint64> &entityIDs)
{
    // Every set is gathered as compact keys and becomes texts once, at the end: worked elements
    // are nearly all distinct, confirmations and squares few values met again and again.
    std::vector<WorkedKey> workedKeys;
    workedKeys.reserve(std::size_t(utf8.size() / 256)); // logs run at a few hundred bytes a QSO
    std::vector<quint64> confirmedKeys; // entity id × 32 + index in bands()
    std::vector<quint32> squareKeys;    // the four characters of a square, one byte each
    ADIFImportCounts counts;
    ADIFValueBuffer band, call, grid, number;
    const auto read = readADIFRecords(utf8, importFilter(), [&](const ADIFFields &record) {
        const std::optional<QStringView> bandValue = record.value(ImportField::Band, band);
        const qsizetype bandIndex = bandValue ? DXCCStore::knownBandIndex(*bandValue) : -1;
        if (bandIndex >= 0) {
            const std::optional<QStringView> callValue = record.value(ImportField::Call, call);
            if (callValue && validCall(*callValue))
                workedKeys.push_back(workedKey(*callValue, bandIndex));
        }

        if (!record.hasValue(ImportField::LotwReceived, u"Y") && !record.hasValue(ImportField::QslReceived, u"Y"))
            return;
        if (const auto locator = Maidenhead::parse(record.value(ImportField::GridSquare, grid).value_or(QStringView()))) {
            quint32 key = 0;
            for (const QChar c : QStringView(locator->code()).first(4))
                key = key << 8 | quint8(c.unicode());
            squareKeys.push_back(key);
        }

        // An empty DXCC field still wins over APP_LOTW_DXCC.
        std::optional<QStringView> entityNumber = record.value(ImportField::Dxcc, number);
        if (!entityNumber)
            entityNumber = record.value(ImportField::LotwDxcc, number);
        if (!entityNumber || bandIndex < 0)
            return;
        const auto id = parseUnsigned(*entityNumber, quint64(std::numeric_limits<qint64>::max()));
        if (!id || !entityIDs.contains(qint64(*id)))
            return;
        // Kept by the entity's own number, so "0230" and "+230" confirm 230 as "230" does.
        confirmedKeys.push_back(*id * 32 + quint64(bandIndex));
        ++counts.confirmedQSOs;
    });
    if (!read)
        return read.error();
    counts.records = *read;

    makeDistinct(workedKeys);
    makeDistinct(confirmedKeys);
    makeDistinct(squareKeys);
    QStringList worked;
    worked.reserve(qsizetype(workedKeys.size()));
    for (const WorkedKey &key : workedKeys)
        worked.append(QString::fromLatin1(key.text.data(), qsizetype(qstrnlen(key.text.data(), key.text.size()))));
    workedKeys = {};
    QStringList confirmed;
    confirmed.reserve(qsizetype(confirmedKeys.size()));
    for (const quint64 key : confirmedKeys)
        confirmed.append(QString::number(key / 32) % u'|' % DXCCStore::bands()[qsizetype(key % 32)]);
    QStringList locators;
    locators.reserve(qsizetype(squareKeys.size()));
    for (const quint32 key : squareKeys) {
        const char16_t square[] = {char16_t(key >> 24), char16_t(key >> 16 & 0xFF), char16_t(key >> 8 & 0xFF),
                                   char16_t(key & 0xFF)};
        locators.append(QString(reinterpret_cast<const QChar *>(square), 4));
    }
    return ADIFImport{TextSet(std::move(worked)), TextSet(std::move(locators)), TextSet(std::move(confirmed)), counts};
}

} // namespace quorvel
