// The confirmations tab of the DXCC window: the band switches, the search, checked cells, the
// ADIF file import, the CTY update and the alert sound switch.

#include "DXCCWindowFixture.h"
#include "support/EventLoop.h"
#include "ui/dxcc/ConfirmationsTab.h"
#include "ui/dxcc/DXCCMatrixModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using DXCCConfirmationsTabTest = DXCCWindowFixture;

// Works the tab by clicks and typed text, then checks the effect both in the matrix on screen and
// in the store or preferences behind it. rebuild() plays the part of a restart, so what is still
// there afterwards was saved. Column 0 of the matrix belongs to the entity and the bands follow
// from column 1, which is why band positions are shifted by one. An import returns before its file
// is read, and importFinished reports its end.
TEST_F(DXCCConfirmationsTabTest, DisablingABandRemovesItsColumnAndEnablingBringsItBackInBandOrder)
{
    // The whole list is kept, so that the later comparison covers the order of the columns as well
    // as their number.
    const QStringList before = columnTitles();
    QTest::mouseClick(bandButton(u"40m"_s), Qt::LeftButton);
    EXPECT_FALSE(columnTitles().contains(u"40m"_s));
    EXPECT_EQ(columnTitles().size(), before.size() - 1);
    EXPECT_FALSE(store().bandEnabled(u"40m"_s));

    QTest::mouseClick(bandButton(u"40m"_s), Qt::LeftButton);
    EXPECT_EQ(columnTitles(), before) << "back between 60m and 30m, not at the end";

    // This band is off at first, so one click turns it on. It comes ahead of the other bands and
    // therefore lands in column 1.
    QTest::mouseClick(bandButton(u"2190m"_s), Qt::LeftButton);
    EXPECT_EQ(columnTitles().at(1), u"2190m"_s);
    rebuild();
    EXPECT_TRUE(store().bandEnabled(u"2190m"_s)) << "the band choice survives a restart";
    EXPECT_EQ(columnTitles().at(1), u"2190m"_s);
}

TEST_F(DXCCConfirmationsTabTest, SearchFiltersByNameOrPrefixInAnyCaseAndClearingShowsAll)
{
    QTest::keyClicks(confirmations().search(), u"ea8"_s);
    const int shown = confirmations().matrix()->rowCount();
    // With no rows the loop below would pass without checking anything, so the test stops here in
    // that case.
    ASSERT_GT(shown, 0);
    EXPECT_LT(shown, 10);
    for (int row = 0; row < shown; ++row) {
        const DXEntity *entity = confirmations().matrix()->entity(row);
        EXPECT_TRUE(entity->name.contains(u"EA8"_s, Qt::CaseInsensitive)
                    || entity->prefix.contains(u"EA8"_s, Qt::CaseInsensitive))
            << entity->name.toStdString();
    }
    // The loop accepts other matches too; this makes sure that the wanted entity is among them.
    EXPECT_GE(rowOfEntity(u"EA8"_s), 0);

    // Matches by name alone, since the prefix DL does not contain the text, and in capitals to
    // show that case does not matter.
    confirmations().search()->setText(u"GERMANY"_s);
    ASSERT_EQ(confirmations().matrix()->rowCount(), 1);
    EXPECT_EQ(confirmations().matrix()->entity(0)->prefix, u"DL"_s);

    confirmations().search()->clear();
    EXPECT_EQ(confirmations().matrix()->rowCount(), store().entities().size());
}

TEST_F(DXCCConfirmationsTabTest, ACheckedBandCellIsAConfirmationThatSurvivesARestartAndUncheckingRemovesIt)
{
    const DXEntity germany = entityWithPrefix(u"DL"_s);
    const int column = int(confirmations().matrix()->bands().indexOf(u"20m"_s)) + 1;
    clickCell(rowOfEntity(u"DL"_s), column);
    EXPECT_TRUE(store().confirmed(germany.id, u"20m"_s));
    // A confirmation is stored as entity number, bar and band, for example "230|20m".
    EXPECT_TRUE(storedTexts(u"dxConfirmed"_s).contains(QString::number(germany.id) + u"|20m"_s));
    EXPECT_FALSE(store().confirmed(germany.id, u"40m"_s));

    rebuild();
    EXPECT_TRUE(store().confirmed(germany.id, u"20m"_s));
    // The index is fetched after rebuild() because it belongs to the new model. It is read again
    // after the second click, which works as long as a click neither resets the model nor moves
    // its rows.
    const QModelIndex cell = confirmations().matrix()->index(rowOfEntity(u"DL"_s), column);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), germany.name + u" · 20m"_s);

    clickCell(rowOfEntity(u"DL"_s), column);
    EXPECT_FALSE(store().confirmed(germany.id, u"20m"_s));
    EXPECT_EQ(cell.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

TEST_F(DXCCConfirmationsTabTest, ImportingAnADIFFileChecksTheMatrixAndReportsTheCounts)
{
    const DXEntity germany = entityWithPrefix(u"DL"_s);
    // The first record is confirmed by LOTW_QSL_RCVD with its band in capitals, the second by
    // QSL_RCVD with a small y, and the third is not confirmed. That makes two confirmed contacts
    // and two new checks, while K1ABC counts as worked.
    const QString adif = file(u"log.adi"_s, "Exported by a logger <EOH>\n"
                                             "<CALL:6>DL1ABC<BAND:3>20M<DXCC:3>230<LOTW_QSL_RCVD:1>Y<EOR>\n"
                                             "<CALL:6>DL2XYZ<BAND:3>40m<DXCC:3>230<QSL_RCVD:1>y"
                                             "<GRIDSQUARE:6>jo62qm<EOR>\n"
                                             "<CALL:5>K1ABC<BAND:3>20m<DXCC:3>291<LOTW_QSL_RCVD:1>N<EOR>\n");
    // The records name entity 230, so the checks on the DL row below make sense only if the list
    // gives DL that number.
    ASSERT_EQ(germany.id, 230);
    importADIF(adif);
    EXPECT_EQ(confirmations().status()->text(), u"2 bestätigte QSOs gelesen; 2 neue Haken."_s);
    EXPECT_TRUE(store().confirmed(230, u"20m"_s));
    EXPECT_TRUE(store().confirmed(230, u"40m"_s));
    // The six-character locator jo62qm is cut to its first four characters and upper-cased.
    EXPECT_TRUE(storedTexts(u"confirmedLocators"_s).contains(u"JO62"_s));
    EXPECT_TRUE(storedTexts(u"dxWorked"_s).contains(u"K1ABC|20m"_s));
    const int column = int(confirmations().matrix()->bands().indexOf(u"40m"_s)) + 1;
    EXPECT_EQ(confirmations().matrix()->index(rowOfEntity(u"DL"_s), column).data(Qt::CheckStateRole).value<Qt::CheckState>(),
              Qt::Checked);
    EXPECT_TRUE(confirmations().importButton()->isEnabled());

    importADIF(adif);
    // The same two contacts are read again, but both cells are already checked, so nothing new is
    // counted.
    EXPECT_EQ(confirmations().status()->text(), u"2 bestätigte QSOs gelesen; 0 neue Haken."_s);

    const QStringList confirmed = storedTexts(u"dxConfirmed"_s);
    const QStringList worked = storedTexts(u"dxWorked"_s);
    // Both files begin with a well-formed record for a new call and then break: one by a field
    // without a length, the other by bytes that are not valid UTF-8. The unchanged lists show that
    // a broken file is refused as a whole.
    for (const QByteArray &bad : {QByteArray("<CALL:6>DL3ABC<BAND:3>20m<DXCC:3>230<LOTW_QSL_RCVD:1>Y<EOR><CALL>X<EOR>"),
                                  QByteArray("<CALL:6>DL3ABC<BAND:3>15m<DXCC:3>230<QSL_RCVD:1>Y<EOR>\xff\xfe")}) {
        importADIF(file(u"bad.adi"_s, bad));
        EXPECT_EQ(confirmations().status()->text(), u"Import fehlgeschlagen. Eine gültige ADIF-Datei wählen."_s);
        EXPECT_EQ(storedTexts(u"dxConfirmed"_s), confirmed);
        EXPECT_EQ(storedTexts(u"dxWorked"_s), worked);
    }
    importADIF(m_files.filePath(u"missing.adi"_s));
    EXPECT_EQ(confirmations().status()->text(), u"Import fehlgeschlagen. Eine gültige ADIF-Datei wählen."_s);
}

TEST_F(DXCCConfirmationsTabTest, AnImportIsReadOffTheMainThreadWhileTheWindowShowsThatItReads)
{
    QByteArray log = "<EOH>";
    // The digit is the first one of a number from 1000 to 9999, so the calls run from DL1ABC to
    // DL9ABC and keep the stated length of 6. Entity and band are the same throughout, so 20000
    // contacts yield a single new check.
    for (int i = 0; i < 20000; ++i)
        log += "<CALL:6>DL" + QByteArray::number(1000 + i % 9000).left(1) + "ABC<BAND:3>20m<DXCC:3>230"
               "<LOTW_QSL_RCVD:1>Y<GRIDSQUARE:4>JO62<EOR>\n";
    const QString path = file(u"big.adi"_s, log);
    // Set up before the import starts, so that its end cannot be missed.
    QSignalSpy finished(&dxcc(), &DXCCWindow::importFinished);
    dxcc().importFile(path);
    // The click returns before the file is read: the status says so and a second import waits.
    EXPECT_TRUE(store().importing());
    EXPECT_EQ(confirmations().status()->text(), u"ADIF-Datei wird gelesen …"_s);
    EXPECT_FALSE(confirmations().importButton()->isEnabled());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(confirmations().status()->text(), u"20000 bestätigte QSOs gelesen; 1 neuer Haken."_s);
    EXPECT_TRUE(confirmations().importButton()->isEnabled());
}

TEST_F(DXCCConfirmationsTabTest, UpdateShowsUpdatingThenTheFailureAndKeepsTheSoundSwitch)
{
    // An update still running from the launch would mix its own status text with the one expected
    // after the click.
    ASSERT_TRUE(waitUntil([&] { return !store().updating(); }, std::chrono::seconds(20))) << "the launch's own update";
    QTest::mouseClick(confirmations().updateButton(), Qt::LeftButton);
    EXPECT_EQ(confirmations().status()->text(), u"Aktualisiere …"_s);
    // The harness points the download at a closed loopback port.
    EXPECT_TRUE(waitUntil([&] { return !store().updating(); }, std::chrono::seconds(20)));
    EXPECT_EQ(confirmations().status()->text(), u"Aktualisierung fehlgeschlagen. Vorheriger Datenstand bleibt erhalten."_s);

    EXPECT_TRUE(confirmations().soundBox()->isChecked()) << "on while dxSound is absent";
    QTest::mouseClick(confirmations().soundBox(), Qt::LeftButton);
    // A missing key would give an invalid QVariant, which differs from false, so this proves that
    // the choice was written.
    EXPECT_EQ(h.preferences().value(u"dxSound"_s), QVariant(false));
    rebuild();
    EXPECT_FALSE(confirmations().soundBox()->isChecked());
}

} // namespace
