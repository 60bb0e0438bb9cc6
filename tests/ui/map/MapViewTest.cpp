// The map widget driven as a person does: the wheel zooms around the pointer, dragging pans,
// the world repeats east and west, and the grayline follows the clock.

#include "support/EventLoop.h"
#include "support/FakeClock.h"
#include "ui/map/MapView.h"
#include "ui/map/WebMercator.h"
#include "ui/map/WorldOutline.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using WebMercator::kWorldSize;

namespace {

// Shows a map of Europe in an 820 by 540 widget, whose middle (410, 270) the tests calculate with.
// The clock is declared before the view that uses it, so it is built first and destroyed last.
class MapViewTest : public ::testing::Test {
protected:
    MapViewTest()
    {
        view.resize(820, 540);
        view.show();
        // The corners are the north-west and the south-east one, since y grows southwards. The
        // widget gets its size first, because the scale that fits the box depends on it.
        view.showBox(QRectF(WebMercator::project({60, -10}), WebMercator::project({40, 30})));
    }

    // One notch of a usual wheel is a delta of 120, positive for zooming in. sendEvent delivers at
    // once, so the new scale can be read right after the call.
    void wheel(const QPointF &at, int delta)
    {
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }

    FakeClock clock{timestampFromMillis(QDateTime::fromString("2026-06-21T12:00:00Z", Qt::ISODate).toMSecsSinceEpoch())};
    MapView view{WorldOutline::shipped(), nullptr, clock};
};

void expectNear(const QPointF &actual, const QPointF &expected, double tolerance)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST_F(MapViewTest, WheelZoomsAroundThePointer)
{
    const QPointF pointer(600, 150);
    // The world point under the pointer, by the inverse of toWidget: the offset from the widget's
    // middle, here (190, -120) pixels, divided by the scale and added to the centre.
    const QPointF under = view.centre() + (pointer - QPointF(410, 270)) / view.scale();
    const double before = view.scale();

    wheel(pointer, 120);
    EXPECT_NEAR(view.scale(), before * 1.25, before * 1e-9);
    expectNear(view.toWidget(under), pointer, 0.01);

    // Two notches out after one in: 1.25 / 1.25² = 0.8, which is 1 / 1.25 of the first scale.
    wheel(pointer, -240);
    EXPECT_NEAR(view.scale(), before / 1.25, before * 1e-9);
    expectNear(view.toWidget(under), pointer, 0.01);

    // Forty notches would shrink the map by a factor of several thousand, so the lower limit is
    // certain to be reached.
    for (int i = 0; i < 40; ++i)
        wheel(pointer, -120);
    EXPECT_GE(view.scale() * kWorldSize, 540 - 1e-6) << "never smaller than the world's height";
}

TEST_F(MapViewTest, DraggingPansAndTheWorldRepeats)
{
    const QPointF berlin = WebMercator::project({52.5, 13.4});
    const QPointF before = view.toWidget(berlin);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QTest::mouseMove(&view, QPoint(350, 320));
    QTest::mouseMove(&view, QPoint(300, 340));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 340));
    // The map follows the pointer from (400, 300) to (300, 340), so Berlin moves by (-100, 40).
    // The two moves must add up to exactly that.
    expectNear(view.toWidget(berlin), before + QPointF(-100, 40), 0.01);

    // A whole world westwards by dragging brings Berlin back where it was.
    const QPointF start = view.toWidget(berlin);
    const double worldPixels = kWorldSize * view.scale();
    for (double moved = 0; moved < worldPixels;) {
        // The last step is only the remainder, so the steps add up to one world width and no more.
        const double step = std::min(500.0, worldPixels - moved);
        view.panBy({-step, 0});
        moved += step;
    }
    expectNear(view.toWidget(berlin), start, 0.5);
    EXPECT_GE(view.centre().x(), 0);
    EXPECT_LT(view.centre().x(), kWorldSize);
}

TEST_F(MapViewTest, KeysZoomAndPan)
{
    const double before = view.scale();
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_NEAR(view.scale(), before * 1.5, before * 1e-9);
    const QPointF centre = view.centre();
    QTest::keyClick(&view, Qt::Key_Right);
    // An arrow key moves by 64 widget pixels, which the scale turns into world units.
    EXPECT_NEAR(view.centre().x(), centre.x() + 64 / view.scale(), 1e-6);
}

TEST_F(MapViewTest, TheGraylineFollowsTheClockEveryMinute)
{
    // Europe at noon, then at midnight: the land turns from its daylight colour to the shaded one.
    const auto daylitLand = [this] {
        // Every second pixel in each direction is enough and faster. The colour must match
        // exactly, so land under the night shade no longer counts.
        const QImage image = view.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                n += image.pixel(x, y) == QColor(0xf2, 0xef, 0xe6).rgb();
        return n;
    };
    EXPECT_GT(daylitLand(), 10000);

    auto *timer = view.findChild<QTimer *>();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_TRUE(timer->isActive());
    // Moving the clock draws nothing by itself, and a fresh grab must still show the old daylight
    // until the timer fires.
    clock.advance(std::chrono::hours(12));
    EXPECT_GT(daylitLand(), 10000) << "not before the next minute";
    // Changing the interval of a running timer restarts it, so the next tick comes at once instead
    // of after a minute.
    timer->setInterval(1);
    EXPECT_TRUE(waitUntil([&] { return daylitLand() == 0; }));
}
