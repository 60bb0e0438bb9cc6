/*
 * Feeds hand-built JSON answers to WavelogPage::read and checks the two levels of its result. The
 * outer level says whether the answer as a whole is usable, the import inside it whether its ADIF
 * could be collected. The tests need neither a server nor a store.
 */
#include "dxcc/WavelogPage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QSet<qint64> kEntities{230, 291};

// Writes the count as a JSON number but the id as text, the mix that the first case in the
// response tests names as Wavelog's own.
QByteArray answer(qint64 count, qint64 lastID, const QString &adif)
{
    return QJsonDocument(QJsonObject{{"exported_qsos", count}, {"lastfetchedid", QString::number(lastID)},
                                     {"adif", adif}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

TEST(WavelogPage, ReadsTheAnswerAndCollectsItsADIF)
{
    const auto page = WavelogPage::read(
        answer(2, 1207,
               u"Wavelog ADIF export\r\n<EOH>\r\n<CALL:6>DL1ABC\r\n<BAND:3>20m\r\n<DXCC:3>230\r\n<GRIDSQUARE:6>"
               "JO62QM\r\n<LOTW_QSL_RCVD:1>Y\r\n<EOR>\r\n\r\n<CALL:4>K9ZZ\r\n<BAND:3>10m\r\n<DXCC:3>291\r\n"
               "<QSL_RCVD:1>N\r\n<EOR>\r\n"_s),
        kEntities);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->count, 2);
    EXPECT_EQ(page->lastID, 1207);
    ASSERT_TRUE(page->import);
    // K9ZZ has QSL_RCVD N, so it counts as worked only, while the LOTW_QSL_RCVD Y of DL1ABC
    // confirms 230 on 20m. JO62QM is cut to its first four characters.
    EXPECT_EQ(page->import->worked, (TextSet{u"DL1ABC|20m"_s, u"K9ZZ|10m"_s}));
    EXPECT_EQ(page->import->confirmed, (TextSet{u"230|20m"_s}));
    EXPECT_EQ(page->import->locators, (TextSet{u"JO62"_s}));
    EXPECT_EQ(page->import->counts.confirmedQSOs, 1);
}

TEST(WavelogPage, TellsAnUnusableAnswerFromMalformedADIF)
{
    const struct {
        const char *name;
        QByteArray body;
        bool usable;
        bool importable;
    } cases[] = {
        {"nothing new", answer(0, 15, {}), true, true},
        {"a tag without its length, the markers counted right",
         answer(1, 15, u"<CALL>K1ABC<EOR>"_s), true, false},
        {"a marker missing", answer(2, 15, u"<CALL:5>K1ABC<EOR>"_s), false, false},
        {"not JSON", "<html>Service unavailable</html>", false, false},
        {"no counters", R"({"adif":"<CALL:5>K1ABC<EOR>"})", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = WavelogPage::read(c.body, kEntities);
        ASSERT_EQ(bool(page), c.usable);
        // A usable page can still lack an import: one <EOR> matches the count of 1, but <CALL>
        // without a length cannot be collected.
        if (page)
            EXPECT_EQ(page->import.has_value(), c.importable);
        else
            EXPECT_EQ(page.error(), WavelogError::response);
    }
}
