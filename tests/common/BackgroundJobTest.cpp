/*
 * Checks that runInBackground runs its work off the test thread and hands the result to a callback
 * on the receiver's thread. The receiver lives on the test thread, so a test starts its jobs and
 * then turns the event loop with waitUntil or runEventLoop to let results arrive. Semaphores
 * decide when a job may end, which fixes the order of events without relying on timing.
 */
#include "common/BackgroundJob.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

TEST(BackgroundJob, HandsTheResultOverOnceOnTheReceiversThread)
{
    QObject receiver;
    std::atomic<Qt::HANDLE> workThread = nullptr;
    int calls = 0;
    Qt::HANDLE doneThread = nullptr;
    std::unique_ptr<int> received;
    runInBackground(
        receiver,
        [&workThread] {
            workThread = QThread::currentThreadId();
            return std::make_unique<int>(42); // moved through, never copied
        },
        [&](std::unique_ptr<int> result) {
            ++calls;
            doneThread = QThread::currentThreadId();
            received = std::move(result);
        });
    EXPECT_EQ(calls, 0) << "never inside the call";
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    // The wait above stops at the first call; another 50 ms give a second delivery the chance to
    // show up.
    runEventLoop(50ms);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, 42);
    EXPECT_EQ(doneThread, QThread::currentThreadId());
    EXPECT_NE(workThread.load(), QThread::currentThreadId());
}

TEST(BackgroundJob, EachJobArrivesWithItsOwnResultWhenItEnds)
{
    QObject receiver;
    QSemaphore releaseFirst;
    QList<int> arrived;
    runInBackground(
        receiver,
        [&releaseFirst] {
            releaseFirst.acquire();
            return 1;
        },
        [&arrived](int result) { arrived.append(result); });
    runInBackground(receiver, [] { return 2; }, [&arrived](int result) { arrived.append(result); });
    // The first job still blocks on its semaphore here, so a list of length 1 can hold just the 2.
    ASSERT_TRUE(waitUntil([&] { return arrived.size() == 1; }));
    EXPECT_EQ(arrived, QList<int>{2}) << "a later job does not wait for an earlier one";
    releaseFirst.release();
    ASSERT_TRUE(waitUntil([&] { return arrived.size() == 2; }));
    EXPECT_EQ(arrived, (QList<int>{2, 1}));
}

TEST(BackgroundJob, NothingArrivesWhenTheReceiverIsGone)
{
    auto receiver = std::make_unique<QObject>();
    QSemaphore releaseWork;
    std::atomic<bool> workEnded = false;
    bool called = false;
    runInBackground(
        *receiver,
        [&] {
            releaseWork.acquire();
            workEnded = true;
            return 7;
        },
        [&called](int) { called = true; });
    // The receiver dies while the work is still blocked, so the result 7 is produced with no one
    // to take it.
    receiver.reset();
    releaseWork.release();
    ASSERT_TRUE(waitUntil([&] { return workEnded.load(); }));
    runEventLoop(100ms);
    EXPECT_FALSE(called);
}
