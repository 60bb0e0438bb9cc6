// The flags tab of the DXCC window: an own picture shrunk, stored as PNG and shown at once,
// pictures read by their content with their orientation, and the failures to store one.

#include "DXCCWindowFixture.h"
#include "support/FileSizeLimit.h"
#include "ui/FlagImages.h"
#include "ui/MatchColumns.h"
#include "ui/dxcc/FlagsTab.h"
#include "ui/dxcc/FramedFlag.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using DXCCFlagsTabTest = DXCCWindowFixture;

TEST_F(DXCCFlagsTabTest, AnOwnFlagIsShrunkStoredAsPngAndShownInTheMatchTableAtOnce)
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
    const QString stored = desktop().flags().customFlagPath(entityWithPrefix(u"EA8"_s));
    EXPECT_EQ(stored, h.directory() + u"/data/CustomFlags/"_s + QString::number(entityWithPrefix(u"EA8"_s).id)
                          + u".png"_s);
    QImageReader reader(stored);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(512, 256));
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Eigene Grafik"_s);
    EXPECT_TRUE(flagsTab().resetFlagButton()->isEnabled());
    EXPECT_EQ(flagsTab().flagPreview()->image().size(), QSize(512, 256));

    const QImage shown =
        desktop().model().index(row, int(MatchColumn::flag)).data(MatchTableModel::FlagRole).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(512, 256)) << "the table picks the own picture up at once";
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::darkGreen));

    QTest::mouseClick(flagsTab().resetFlagButton(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Standardgrafik"_s);
    EXPECT_FALSE(flagsTab().resetFlagButton()->isEnabled());
    EXPECT_EQ(flagsTab().flagPreview()->image(), shipped);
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

TEST_F(DXCCFlagsTabTest, ChosenPicturesAreReadByContentWithTheirOrientationApplied)
{
    // A GIF picture named .png: refused by its content.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100"
                                               "010000020144003b");
    chooseFlagFor(u"DL"_s, file(u"really-a-gif.png"_s, gif));
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Die PNG- oder JPEG-Datei konnte nicht gelesen werden."_s);
    EXPECT_FALSE(QFile::exists(desktop().flags().customFlagPath(entityWithPrefix(u"DL"_s))));
    chooseFlagFor(u"DL"_s, file(u"text.jpg"_s, "not a picture"));
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Die PNG- oder JPEG-Datei konnte nicht gelesen werden."_s);

    // A photo taken upright is stored upright, under a name without .jpg.
    chooseFlagFor(u"DL"_s, file(u"photo"_s, sidewaysPhoto()));
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Eigene Grafik"_s);
    const QImage stored(desktop().flags().customFlagPath(entityWithPrefix(u"DL"_s)));
    ASSERT_EQ(stored.size(), QSize(100, 200));
    EXPECT_GT(stored.pixelColor(50, 20).red(), 200);
    EXPECT_LT(stored.pixelColor(50, 20).blue(), 60);
    EXPECT_GT(stored.pixelColor(50, 180).blue(), 200);
}

// Failures that hold for every user, root included (root writes into a read-only folder).
TEST_F(DXCCFlagsTabTest, APictureThatCannotBeStoredGivesTheSaveFailure)
{
    QImage small(60, 40, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    const QString png = picture(u"small.png"_s, small, "png");
    const QString folder = h.directory() + u"/data/CustomFlags"_s;

    // A file where the folder should be.
    ASSERT_TRUE(QFile::copy(file(u"x"_s, {}), folder));
    chooseFlagFor(u"DL"_s, png);
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Grafik konnte nicht gespeichert werden."_s);
    EXPECT_FALSE(flagsTab().resetFlagButton()->isEnabled());

    // A full disk: the folder is there, the picture's bytes do not fit.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        const FileSizeLimit full(16);
        chooseFlagFor(u"HB"_s, png);
    }
    EXPECT_EQ(flagsTab().flagStatus()->text(), u"Grafik konnte nicht gespeichert werden."_s);
    EXPECT_FALSE(flagsTab().resetFlagButton()->isEnabled());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << "no partial picture is left";
}

} // namespace
