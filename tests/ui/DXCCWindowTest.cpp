// The DXCC window on the real store in a temporary folder: the matrix, the band switches, the
// search, the ADIF import, the CTY update, the overrides, the own flag pictures and the
// language switch.

#include "DesktopFixture.h"
#include "support/EventLoop.h"
#include "ui/FlagImages.h"
#include "ui/MatchColumns.h"
#include "ui/dxcc/DXCCController.h"
#include "ui/dxcc/DXCCMatrixModel.h"
#include "ui/dxcc/FramedFlag.h"
#include "ui/dxcc/OverrideTableModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class DXCCWindowTest : public DesktopFixture {
protected:
    DXCCController &dxcc()
    {
        if (!desktop().dxccController())
            desktop().openDXCC();
        DXCCController &controller = *desktop().dxccController();
        controller.chooseFile = [this](QWidget *, const QString &, const QStringList &,
                                       std::function<void(const QString &)> done) {
            if (!m_chosen.isEmpty())
                done(m_chosen);
        };
        controller.beep = [this] { ++m_beeps; };
        return controller;
    }
    DXCCStore &store() { return app().dxcc(); }

    const DXEntity &entityWithPrefix(const QString &prefix)
    {
        for (const DXEntity &entity : store().entities())
            if (entity.prefix == prefix)
                return entity;
        ADD_FAILURE() << "no entity " << prefix.toStdString();
        return store().entities().first();
    }
    int entityIndex(const QString &prefix)
    {
        return int(&entityWithPrefix(prefix) - store().entities().data());
    }

    QStringList columnTitles()
    {
        QStringList titles;
        for (int column = 0; column < dxcc().matrix()->columnCount(); ++column)
            titles.append(dxcc().matrix()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        return titles;
    }
    QCheckBox *bandButton(const QString &band)
    {
        for (QCheckBox *box : dxcc().bandButtons())
            if (box->text() == band)
                return box;
        return nullptr;
    }
    int rowOfEntity(const QString &prefix)
    {
        for (int row = 0; row < dxcc().matrix()->rowCount(); ++row)
            if (dxcc().matrix()->entity(row)->prefix == prefix)
                return row;
        return -1;
    }
    // A click in the middle of a matrix cell, as a person does it.
    void clickCell(int row, int column)
    {
        QTableView *table = dxcc().table();
        const QModelIndex index = dxcc().matrix()->index(row, column);
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    QString picture(const QString &name, const QImage &image, const char *format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
        return file(name, bytes);
    }
    void chooseFlagFor(const QString &prefix, const QString &path)
    {
        dxcc().tabs()->setCurrentIndex(3);
        dxcc().flagEntity()->setCurrentIndex(entityIndex(prefix));
        m_chosen = path;
        QTest::mouseClick(dxcc().chooseFlagButton(), Qt::LeftButton);
    }
    void importADIF(const QString &path)
    {
        QSignalSpy finished(&dxcc(), &DXCCController::importFinished);
        m_chosen = path;
        QTest::mouseClick(dxcc().importButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(20000)) << "import did not finish";
    }

    QTemporaryDir m_files;
    QString m_chosen;
    int m_beeps = 0;
};

TEST_F(DXCCWindowTest, OpensFromTheSettingsWindowWithTheMatrixOfAllEntitiesAndEnabledBands)
{
    ASSERT_TRUE(settings().dxccButton()->isEnabled());
    QTest::mouseClick(settings().dxccButton(), Qt::LeftButton);
    ASSERT_NE(desktop().dxccController(), nullptr);
    QWidget *window = dxcc().window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"DXCC – Bestätigungen und Zuordnungen"_s);
    EXPECT_EQ(dxcc().matrix()->rowCount(), store().entities().size());
    EXPECT_EQ(store().entities().size(), 340);
    EXPECT_EQ(columnTitles(), (QStringList{u"DXCC"_s, u"160m"_s, u"80m"_s, u"60m"_s, u"40m"_s, u"30m"_s, u"20m"_s,
                                           u"17m"_s, u"15m"_s, u"12m"_s, u"10m"_s, u"6m"_s, u"2m"_s, u"70cm"_s}));
    EXPECT_EQ(dxcc().bandButtons().size(), 29);
    EXPECT_TRUE(bandButton(u"20m"_s)->isChecked());
    EXPECT_FALSE(bandButton(u"2190m"_s)->isChecked());
    EXPECT_EQ(dxcc().status()->text(), store().dataStatus());
    EXPECT_EQ(dxcc().table()->columnWidth(0), 280);
    EXPECT_EQ(dxcc().table()->columnWidth(1), 58);
    EXPECT_EQ(dxcc().table()->verticalHeader()->defaultSectionSize(), 28);
}

TEST_F(DXCCWindowTest, DisablingABandRemovesItsColumnAndEnablingBringsItBackInBandOrder)
{
    const QStringList before = columnTitles();
    QTest::mouseClick(bandButton(u"40m"_s), Qt::LeftButton);
    EXPECT_FALSE(columnTitles().contains(u"40m"_s));
    EXPECT_EQ(columnTitles().size(), before.size() - 1);
    EXPECT_FALSE(store().enabledBands().contains(u"40m"_s));

    QTest::mouseClick(bandButton(u"40m"_s), Qt::LeftButton);
    EXPECT_EQ(columnTitles(), before) << "back between 60m and 30m, not at the end";

    QTest::mouseClick(bandButton(u"2190m"_s), Qt::LeftButton);
    EXPECT_EQ(columnTitles().at(1), u"2190m"_s);
    rebuild();
    EXPECT_TRUE(store().enabledBands().contains(u"2190m"_s)) << "the band choice survives a restart";
    EXPECT_EQ(columnTitles().at(1), u"2190m"_s);
}

TEST_F(DXCCWindowTest, SearchFiltersByNameOrPrefixInAnyCaseAndClearingShowsAll)
{
    QTest::keyClicks(dxcc().search(), u"ea8"_s);
    const int shown = dxcc().matrix()->rowCount();
    ASSERT_GT(shown, 0);
    EXPECT_LT(shown, 10);
    for (int row = 0; row < shown; ++row) {
        const DXEntity *entity = dxcc().matrix()->entity(row);
        EXPECT_TRUE(entity->name.contains(u"EA8"_s, Qt::CaseInsensitive)
                    || entity->prefix.contains(u"EA8"_s, Qt::CaseInsensitive))
            << entity->name.toStdString();
    }
    EXPECT_GE(rowOfEntity(u"EA8"_s), 0);

    dxcc().search()->setText(u"GERMANY"_s);
    ASSERT_EQ(dxcc().matrix()->rowCount(), 1);
    EXPECT_EQ(dxcc().matrix()->entity(0)->prefix, u"DL"_s);

    dxcc().search()->clear();
    EXPECT_EQ(dxcc().matrix()->rowCount(), store().entities().size());
}

TEST_F(DXCCWindowTest, ACheckedBandCellIsAConfirmationThatSurvivesARestartAndUncheckingRemovesIt)
{
    const DXEntity germany = entityWithPrefix(u"DL"_s);
    const int column = int(dxcc().matrix()->bands().indexOf(u"20m"_s)) + 1;
    clickCell(rowOfEntity(u"DL"_s), column);
    EXPECT_TRUE(store().checked(germany.id, u"20m"_s));
    EXPECT_TRUE(store().confirmed().contains(QString::number(germany.id) + u"|20m"_s));
    EXPECT_FALSE(store().checked(germany.id, u"40m"_s));

    rebuild();
    EXPECT_TRUE(store().checked(germany.id, u"20m"_s));
    const QModelIndex cell = dxcc().matrix()->index(rowOfEntity(u"DL"_s), column);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), germany.name + u" · 20m"_s);

    clickCell(rowOfEntity(u"DL"_s), column);
    EXPECT_FALSE(store().checked(germany.id, u"20m"_s));
    EXPECT_EQ(cell.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

TEST_F(DXCCWindowTest, OverridesAreStoredUpperCasedReplacedDeletedAndRefusedWithABeep)
{
    dxcc().tabs()->setCurrentIndex(1);
    dxcc().overrideEntity()->setCurrentIndex(entityIndex(u"EA8"_s));
    dxcc().overrideCall()->setText(u"  dl1abc "_s);
    QTest::mouseClick(dxcc().saveOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides(), (QMap<QString, qint64>{{u"DL1ABC"_s, entityWithPrefix(u"EA8"_s).id}}));
    EXPECT_EQ(dxcc().overrideCall()->text(), u"  dl1abc "_s) << "the field keeps its text";
    EXPECT_EQ(m_beeps, 0);

    dxcc().overrideEntity()->setCurrentIndex(entityIndex(u"DL"_s));
    QTest::mouseClick(dxcc().saveOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides(), (QMap<QString, qint64>{{u"DL1ABC"_s, entityWithPrefix(u"DL"_s).id}}));
    ASSERT_EQ(dxcc().overrides()->rowCount(), 1);
    EXPECT_EQ(dxcc().overrides()->index(0, 1).data().toString(), entityWithPrefix(u"DL"_s).name);

    for (const QString &text : {u"not a call"_s, u""_s, u"123"_s}) {
        SCOPED_TRACE(text.toStdString());
        const int beeps = m_beeps;
        dxcc().overrideCall()->setText(text);
        QTest::mouseClick(dxcc().saveOverrideButton(), Qt::LeftButton);
        EXPECT_EQ(m_beeps, beeps + 1);
        EXPECT_EQ(store().overrides().size(), 1);
    }

    // An entity number the list does not know, as left by an older entity list.
    store().overrides().insert(u"K1ABC"_s, 99999);
    store().save();
    ASSERT_EQ(dxcc().overrides()->rowCount(), 2);
    EXPECT_EQ(dxcc().overrides()->index(1, 0).data().toString(), u"K1ABC"_s);
    EXPECT_EQ(dxcc().overrides()->index(1, 1).data().toString(), u"?"_s);

    dxcc().overrideTable()->selectRow(0);
    QTest::mouseClick(dxcc().deleteOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides().keys(), QStringList{u"K1ABC"_s});
    dxcc().overrideTable()->clearSelection();
    QTest::mouseClick(dxcc().deleteOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides().size(), 1) << "nothing selected, nothing deleted";
}

TEST_F(DXCCWindowTest, ImportingAnADIFFileChecksTheMatrixAndReportsTheCounts)
{
    const DXEntity germany = entityWithPrefix(u"DL"_s);
    const QString adif = file(u"log.adi"_s, "Exported by a logger <EOH>\n"
                                             "<CALL:6>DL1ABC<BAND:3>20M<DXCC:3>230<LOTW_QSL_RCVD:1>Y<EOR>\n"
                                             "<CALL:6>DL2XYZ<BAND:3>40m<DXCC:3>230<QSL_RCVD:1>y"
                                             "<GRIDSQUARE:6>jo62qm<EOR>\n"
                                             "<CALL:5>K1ABC<BAND:3>20m<DXCC:3>291<LOTW_QSL_RCVD:1>N<EOR>\n");
    ASSERT_EQ(germany.id, 230);
    importADIF(adif);
    EXPECT_EQ(dxcc().status()->text(), u"2 bestätigte QSOs gelesen; 2 neue Haken."_s);
    EXPECT_TRUE(store().checked(230, u"20m"_s));
    EXPECT_TRUE(store().checked(230, u"40m"_s));
    EXPECT_TRUE(store().confirmedLocators().contains(u"JO62"_s));
    EXPECT_TRUE(store().worked().contains(u"K1ABC|20m"_s));
    const int column = int(dxcc().matrix()->bands().indexOf(u"40m"_s)) + 1;
    EXPECT_EQ(dxcc().matrix()->index(rowOfEntity(u"DL"_s), column).data(Qt::CheckStateRole).value<Qt::CheckState>(),
              Qt::Checked);
    EXPECT_TRUE(dxcc().importButton()->isEnabled());

    importADIF(adif);
    EXPECT_EQ(dxcc().status()->text(), u"2 bestätigte QSOs gelesen; 0 neue Haken."_s);

    const TextSet confirmed = store().confirmed();
    const TextSet worked = store().worked();
    for (const QByteArray &bad : {QByteArray("<CALL:6>DL3ABC<BAND:3>20m<DXCC:3>230<LOTW_QSL_RCVD:1>Y<EOR><CALL>X<EOR>"),
                                  QByteArray("<CALL:6>DL3ABC<BAND:3>15m<DXCC:3>230<QSL_RCVD:1>Y<EOR>\xff\xfe")}) {
        importADIF(file(u"bad.adi"_s, bad));
        EXPECT_EQ(dxcc().status()->text(), u"Import fehlgeschlagen. Eine gültige ADIF-Datei wählen."_s);
        EXPECT_EQ(store().confirmed(), confirmed);
        EXPECT_EQ(store().worked(), worked);
    }
    importADIF(m_files.filePath(u"missing.adi"_s));
    EXPECT_EQ(dxcc().status()->text(), u"Import fehlgeschlagen. Eine gültige ADIF-Datei wählen."_s);
}

TEST_F(DXCCWindowTest, AnImportIsReadOffTheMainThreadWhileTheWindowShowsThatItReads)
{
    QByteArray log = "<EOH>";
    for (int i = 0; i < 20000; ++i)
        log += "<CALL:6>DL" + QByteArray::number(1000 + i % 9000).left(1) + "ABC<BAND:3>20m<DXCC:3>230"
               "<LOTW_QSL_RCVD:1>Y<GRIDSQUARE:4>JO62<EOR>\n";
    const QString path = file(u"big.adi"_s, log);
    QSignalSpy finished(&dxcc(), &DXCCController::importFinished);
    dxcc().importFile(path);
    // The click returns before the file is read: the status says so and a second import waits.
    EXPECT_TRUE(dxcc().importing());
    EXPECT_EQ(dxcc().status()->text(), u"ADIF-Datei wird gelesen …"_s);
    EXPECT_FALSE(dxcc().importButton()->isEnabled());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(dxcc().status()->text(), u"20000 bestätigte QSOs gelesen; 1 neuer Haken."_s);
    EXPECT_TRUE(dxcc().importButton()->isEnabled());
}

TEST_F(DXCCWindowTest, UpdateShowsUpdatingThenTheFailureAndKeepsTheSoundSwitch)
{
    ASSERT_TRUE(waitUntil([&] { return !store().busy(); }, std::chrono::seconds(20))) << "the launch's own update";
    QTest::mouseClick(dxcc().updateButton(), Qt::LeftButton);
    EXPECT_EQ(dxcc().status()->text(), u"Aktualisiere …"_s);
    // The harness points the download at a closed loopback port.
    EXPECT_TRUE(waitUntil([&] { return !store().busy(); }, std::chrono::seconds(20)));
    EXPECT_EQ(dxcc().status()->text(), u"Aktualisierung fehlgeschlagen. Vorheriger Datenstand bleibt erhalten."_s);

    EXPECT_TRUE(dxcc().soundBox()->isChecked()) << "on while dxSound is absent";
    QTest::mouseClick(dxcc().soundBox(), Qt::LeftButton);
    EXPECT_EQ(h.preferences().value(u"dxSound"_s), QVariant(false));
    rebuild();
    EXPECT_FALSE(dxcc().soundBox()->isChecked());
}

TEST_F(DXCCWindowTest, AnOwnFlagIsShrunkStoredAsPngAndShownInTheMatchTableAtOnce)
{
    startOn20m();
    send(h.decode("CQ EA8ABC IL18"));
    spot(u"EA8ABC"_s);
    const int row = rowOf(u"EA8ABC"_s);
    ASSERT_GE(row, 0);
    const QModelIndex flagCell = desktop().model().index(row, int(MatchColumn::flag));
    const QImage shipped = flagCell.data(MatchTableModel::FlagRole).value<QImage>();
    ASSERT_FALSE(shipped.isNull());

    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    chooseFlagFor(u"EA8"_s, picture(u"wide.png"_s, wide, "png"));
    const QString stored = dxcc().customFlagPath(entityWithPrefix(u"EA8"_s));
    EXPECT_EQ(stored, store().directory() + u"/CustomFlags/"_s + QString::number(entityWithPrefix(u"EA8"_s).id)
                          + u".png"_s);
    QImageReader reader(stored);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(512, 256));
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Eigene Grafik"_s);
    EXPECT_TRUE(dxcc().resetFlagButton()->isEnabled());
    EXPECT_EQ(dxcc().flagPreview()->image().size(), QSize(512, 256));

    const QImage shown =
        desktop().model().index(row, int(MatchColumn::flag)).data(MatchTableModel::FlagRole).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(512, 256)) << "the table picks the own picture up at once";
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::darkGreen));

    QTest::mouseClick(dxcc().resetFlagButton(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Standardgrafik"_s);
    EXPECT_FALSE(dxcc().resetFlagButton()->isEnabled());
    EXPECT_EQ(dxcc().flagPreview()->image(), shipped);
    EXPECT_EQ(desktop().model().index(row, int(MatchColumn::flag)).data(MatchTableModel::FlagRole).value<QImage>(),
              shipped);
}

// A JPEG as a camera writes it: the pixels stored sideways and an EXIF orientation of 6 (turn
// 90° clockwise to show).
QByteArray sidewaysPhoto()
{
    QImage sideways(200, 100, QImage::Format_RGB32);
    sideways.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            sideways.setPixelColor(x, y, Qt::red); // left half red: the top once turned
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(sideways));
    const QByteArray tiff = QByteArray("MM\x00\x2a\x00\x00\x00\x08", 8) + QByteArray("\x00\x01", 2)
                            + QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12)
                            + QByteArray("\x00\x00\x00\x00", 4);
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

TEST_F(DXCCWindowTest, ChosenPicturesAreReadByContentWithTheirOrientationApplied)
{
    // A GIF picture named .png: refused by its content.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100"
                                               "010000020144003b");
    chooseFlagFor(u"DL"_s, file(u"really-a-gif.png"_s, gif));
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Die PNG- oder JPEG-Datei konnte nicht gelesen werden."_s);
    EXPECT_FALSE(QFile::exists(dxcc().customFlagPath(entityWithPrefix(u"DL"_s))));
    chooseFlagFor(u"DL"_s, file(u"text.jpg"_s, "not a picture"));
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Die PNG- oder JPEG-Datei konnte nicht gelesen werden."_s);

    // A photo taken upright is stored upright, under a name without .jpg.
    chooseFlagFor(u"DL"_s, file(u"photo"_s, sidewaysPhoto()));
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Eigene Grafik"_s);
    const QImage stored(dxcc().customFlagPath(entityWithPrefix(u"DL"_s)));
    ASSERT_EQ(stored.size(), QSize(100, 200));
    EXPECT_GT(stored.pixelColor(50, 20).red(), 200);
    EXPECT_LT(stored.pixelColor(50, 20).blue(), 60);
    EXPECT_GT(stored.pixelColor(50, 180).blue(), 200);
}

TEST_F(DXCCWindowTest, AFileInPlaceOfTheFolderGivesTheSaveFailure)
{
    QImage small(60, 40, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    const QString png = picture(u"small.png"_s, small, "png");
    // Fails for every user, root included.
    ASSERT_TRUE(QFile::copy(file(u"x"_s, {}), store().directory() + u"/CustomFlags"_s));
    chooseFlagFor(u"DL"_s, png);
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Grafik konnte nicht gespeichert werden."_s);
    EXPECT_FALSE(dxcc().resetFlagButton()->isEnabled());
}

TEST_F(DXCCWindowTest, AReadOnlyFolderGivesTheSaveFailure)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; the test above covers the failure for root";
    QImage small(60, 40, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    const QString png = picture(u"small.png"_s, small, "png");
    const QString folder = store().directory() + u"/CustomFlags"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    chooseFlagFor(u"HB"_s, png);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(dxcc().flagStatus()->text(), u"Grafik konnte nicht gespeichert werden."_s);
}

TEST_F(DXCCWindowTest, ReopeningAfterALanguageSwitchShowsEveryLabelInTheNewLanguage)
{
    const auto texts = [this] {
        QStringList texts{dxcc().window()->windowTitle()};
        for (int tab = 0; tab < dxcc().tabs()->count(); ++tab)
            texts.append(dxcc().tabs()->tabText(tab));
        for (QWidget *widget : dxcc().window()->findChildren<QWidget *>()) {
            if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
                texts.append(label->text());
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                texts.append(button->text());
            else if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !edit->placeholderText().isEmpty())
                texts.append(edit->placeholderText());
        }
        return texts;
    };
    dxcc().tabs()->setCurrentIndex(3);
    const QStringList german = texts();
    EXPECT_TRUE(german.contains(u"ADIF importieren …"_s));
    EXPECT_TRUE(german.contains(u"Standardgrafik"_s));
    dxcc().window()->close();

    desktop().changeLanguage(1);
    dxcc().open();
    const QStringList english = texts();
    for (const QString &expected :
         {u"DXCC – confirmations and overrides"_s, u"Confirmed"_s, u"Callsign overrides"_s, u"Wavelog"_s, u"Flags"_s,
          u"Checked = confirmed (LoTW or paper). Disabled bands are hidden and do not trigger alerts."_s,
          u"Search entities"_s, u"Import ADIF …"_s, u"Update CTY now"_s, u"Subtle alert sound"_s,
          u"Exact callsign overrides take precedence over CTY.DAT, have no expiry and survive updates."_s, u"Save"_s,
          u"Delete selected override"_s, u"Wavelog URL"_s, u"Station profile ID(s)"_s,
          u"API key · blank = keep saved key"_s, u"Save connection"_s,
          u"Synchronize on launch and every 15 minutes"_s, u"Synchronize now"_s, u"Full synchronization"_s,
          u"Choose image …"_s, u"Restore default"_s, u"Default image"_s})
        EXPECT_TRUE(english.contains(expected)) << expected.toStdString();
    for (const QString &text : english)
        EXPECT_FALSE(german.contains(text) && text != u"Wavelog"_s && !text.startsWith(u"VER"_s)
                     && !text.contains(u"20m"_s) && text.size() > 6 && !text.startsWith(u"https"_s)
                     && text != u"K1ABC"_s)
            << "still German: " << text.toStdString();
}

TEST_F(DXCCWindowTest, EveryControlHeaderAndCellHasAnAccessibleName)
{
    QWidget *window = dxcc().window();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLineEdit *>(widget)
            && !qobject_cast<QComboBox *>(widget) && !qobject_cast<QAbstractItemView *>(widget)
            && !qobject_cast<FramedFlagView *>(widget) && !qobject_cast<QTabWidget *>(widget))
            continue;
        if (qobject_cast<QHeaderView *>(widget) || widget->objectName().startsWith(u"qt_"_s))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
    }

    for (QTableView *table : {dxcc().table(), dxcc().overrideTable()}) {
        QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(table)->tableInterface();
        ASSERT_NE(cells, nullptr);
        for (int column = 0; column < cells->columnCount(); ++column) {
            EXPECT_FALSE(table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
            if (cells->rowCount() > 0) {
                EXPECT_FALSE(cells->cellAt(0, column)->text(QAccessible::Name).isEmpty()) << column;
            }
        }
    }
    const DXEntity germany = entityWithPrefix(u"DL"_s);
    const int column = int(dxcc().matrix()->bands().indexOf(u"20m"_s)) + 1;
    const QModelIndex cell = dxcc().matrix()->index(rowOfEntity(u"DL"_s), column);
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), germany.name + u" · 20m: offen"_s);
}

} // namespace
