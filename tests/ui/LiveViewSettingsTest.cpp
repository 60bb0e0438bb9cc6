// The settings window's section for the live table in a browser, and the QR code it shows.

#include "DesktopFixture.h"
#include "liveview/LiveView.h"
#include "ui/LiveViewSettings.h"
#include "ui/QRCodeImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using LiveViewSettingsTest = DesktopFixture;

// Asking for port 0 lets the system choose a free one. The probe closes when the function returns,
// so the port can be taken by the live view afterwards. If listening fails the result is 0.
quint16 freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress(QHostAddress::LocalHost), 0) ? probe.serverPort() : 0;
}

// The section is taken from its defaults to a running server, through a language switch, to a
// refused address, and over a restart. It shows that the switch and the address are stored
// separately: a refused address stops the server but leaves the switch on.
TEST_F(LiveViewSettingsTest, TheSwitchStartsTheServerAndShowsItsAddressInBothLanguages)
{
    LiveViewSettings &section = *settings().liveView();
    EXPECT_FALSE(section.toggle()->isChecked()) << "off by default";
    EXPECT_EQ(section.address()->text(), "127.0.0.1");
    EXPECT_EQ(section.port()->text(), "8238");
    EXPECT_FALSE(section.url()->isVisible());

    const QString port = QString::number(freeTcpPort());
    section.port()->setText(port);
    // The click goes 4 pixels from the left edge, onto the box itself. A check box can be wider
    // than its box and text, and a click in the empty middle would not switch it.
    QTest::mouseClick(section.toggle(), Qt::LeftButton, {}, QPoint(4, section.toggle()->height() / 2));
    ASSERT_TRUE(app().liveView().running()) << section.status()->text().toStdString();
    EXPECT_EQ(section.url()->text(), "http://127.0.0.1:" + port + "/");
    EXPECT_TRUE(section.qrCode()->pixmap().isNull()) << "no code for an address only this computer opens";
    EXPECT_EQ(h.preferences().integer(LiveView::kPortKey), port.toInt());
    EXPECT_EQ(section.toggle()->text(), "Live-Ansicht im Browser");

    main().language()->setCurrentIndex(1);
    emit main().language()->activated(1);
    EXPECT_EQ(section.toggle()->text(), "Live view in a browser");
    EXPECT_EQ(section.address()->accessibleName(), "Address");

    // A host name is not accepted, only an IP address. The running server stops instead of going
    // on at the old address while the field shows another.
    section.address()->setText("shack-pc");
    emit section.address()->editingFinished();
    EXPECT_FALSE(app().liveView().running());
    EXPECT_EQ(section.status()->text(), "Live view: please enter an IP address and a port (1–65535).");

    rebuild();
    EXPECT_TRUE(settings().liveView()->toggle()->isChecked()) << "the switch stays on across a restart";
    EXPECT_EQ(settings().liveView()->address()->text(), "127.0.0.1") << "the refused name was not stored";
}

// The structure of the code is checked instead of its content. One module is 3 pixels wide here,
// and the quiet zone adds 4 modules on each side.
TEST(QRCode, HasItsFinderPatternsAndQuietZone)
{
    const QString url = QStringLiteral("http://192.168.1.20:8238/?token=AbCdEfGhIjKlMnOpQrStUvWxYz012345");
    const int pixels = 3;
    const QImage image = qrCodeImage(url, pixels);
    ASSERT_FALSE(image.isNull());
    // The 8 takes off both quiet zones. An image 123 pixels wide has 123 / 3 - 8 = 33 modules, and
    // (33 - 17) % 4 is 0.
    const int modules = image.width() / pixels - 8;
    EXPECT_EQ((modules - 17) % 4, 0) << "a QR code is 17 + 4 × version modules wide";
    EXPECT_EQ(image.width(), image.height());
    // Coordinates count modules from the corner of the code. The 4 skips the quiet zone, and the 1
    // moves to the middle of the three pixels.
    const auto dark = [&](int x, int y) { return image.pixelColor((x + 4) * pixels + 1, (y + 4) * pixels + 1) == Qt::black; };
    EXPECT_EQ(image.pixelColor(1, 1), Qt::white) << "quiet zone";
    // The finder pattern in three corners: a dark ring, a light ring, a dark centre.
    for (const QPoint corner : {QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7)}) {
        // The trace folds both coordinates into one number: with 33 modules the upper right corner
        // reads 26000 and the lower left 26.
        SCOPED_TRACE(corner.x() * 1000 + corner.y());
        EXPECT_TRUE(dark(corner.x(), corner.y()));
        EXPECT_FALSE(dark(corner.x() + 1, corner.y() + 1));
        EXPECT_TRUE(dark(corner.x() + 3, corner.y() + 3));
    }
    // The timing pattern between the upper finders alternates, starting dark.
    EXPECT_TRUE(dark(8, 6));
    EXPECT_FALSE(dark(9, 6));
    EXPECT_TRUE(dark(10, 6));
}

} // namespace
