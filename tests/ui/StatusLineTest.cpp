// A status line that changes many times a second lays its window out again only when its size
// changes, however its text was set.

#include "support/EventCount.h"
#include "ui/StatusLine.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::EventCount;

namespace {

// A window 300 px wide: a wrapped status line in fixed-pitch digits (so "52" and "53" take the
// same room) above a widget that moves down when the line grows.
struct StatusWindow {
    QWidget window;
    StatusLine *line;
    QWidget *below;
    EventCount requests{QEvent::LayoutRequest};

    StatusWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(QStringLiteral("MQTT: 52 received"));
        label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        label->setWordWrap(true);
        line = new StatusLine(label, &window);
        below = new QWidget(&window);
        below->setFixedHeight(20);
        layout->addWidget(line);
        layout->addWidget(below);
        layout->addStretch();
        window.setFixedSize(300, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        window.installEventFilter(&requests);
    }
};

QString longText()
{
    return QStringLiteral("MQTT: 52 received · 52 accepted · last message: 3 s · a text long enough to wrap twice");
}

} // namespace

TEST(StatusLine, ANewTextOfTheSameSizeOnlyRepaintsTheLine)
{
    StatusWindow w;
    const QRect before = w.line->geometry();
    for (int count = 53; count < 60; ++count) {
        w.line->setText(QStringLiteral("MQTT: %1 received").arg(count));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w.line->label()->text(), QStringLiteral("MQTT: 59 received"));
    EXPECT_EQ(w.requests.count, 0);
    EXPECT_EQ(w.line->geometry(), before);
    EXPECT_EQ(w.line->label()->geometry(), w.line->rect());
}

TEST(StatusLine, AnyTextThatNeedsMoreRoomGetsItAndGivesItBack)
{
    // Set through the line, or on the label itself as the language switch does.
    const struct {
        const char *name;
        bool throughLabel;
    } cases[] = {{"through the line", false}, {"on the label", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StatusWindow w;
        const int oneLine = w.line->height();
        const auto show = [&](const QString &text) {
            if (c.throughLabel)
                w.line->label()->setText(text);
            else
                w.line->setText(text);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents(); // the window's layout pass follows the line's
        };

        show(longText());
        EXPECT_GT(w.requests.count, 0);
        EXPECT_EQ(w.line->height(), w.line->label()->heightForWidth(w.line->width()));
        EXPECT_GT(w.line->height(), oneLine);
        EXPECT_GE(w.below->y(), w.line->geometry().bottom());
        EXPECT_EQ(w.line->label()->geometry(), w.line->rect());

        show(QStringLiteral("MQTT: 60 received"));
        EXPECT_EQ(w.line->height(), oneLine);
    }
}

TEST(StatusLine, ACounterThatGainsADigitAsksForTheRoom)
{
    // Counters that only move on keep their size; the one that grows a digit must not be taken
    // for one of them.
    StatusWindow w;
    w.line->label()->setWordWrap(false);
    w.line->setText(QStringLiteral("MQTT: 98 received"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const int narrow = w.line->sizeHint().width();
    const int requestsBefore = w.requests.count;

    w.line->setText(QStringLiteral("MQTT: 99 received"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.requests.count, requestsBefore) << "the same size";
    w.line->setText(QStringLiteral("MQTT: 100 received"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(w.requests.count, requestsBefore);
    EXPECT_GT(w.line->sizeHint().width(), narrow);
    EXPECT_EQ(w.line->label()->geometry(), w.line->rect());
    EXPECT_GE(w.line->width(), w.line->label()->sizeHint().width()) << "the whole text has room";
}

TEST(StatusLine, ALineThatChangesWithEveryMessageRepaintsAFewTimesASecondWithItsLatestText)
{
    StatusWindow w;
    QLabel &label = *w.line->label();
    EventCount paints{QEvent::Paint};
    label.installEventFilter(&paints);
    // Thirty messages a second for half a second, as the feed delivers them on a busy evening.
    QElapsedTimer clock;
    clock.start();
    int paintsBeforeLatest = 0;
    for (int count = 100; count < 116; ++count) {
        const QString text = QStringLiteral("MQTT: %1 received").arg(count);
        paintsBeforeLatest = paints.count;
        w.line->setText(text);
        EXPECT_EQ(label.text(), text) << "the text, and what a screen reader reads, changes at once";
        QTest::qWait(33);
    }
    const int intervals = int(clock.elapsed() / StatusLine::kRepaintInterval.count());
    EXPECT_LE(paints.count, intervals + 2);
    EXPECT_GE(paints.count, 2) << "it goes on repainting while the messages keep coming";

    // The latest text is painted, and nothing is held back afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > paintsBeforeLatest; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label.updatesEnabled(); }, 1000));
}
