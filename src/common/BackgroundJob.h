#pragma once

#include "ThreadPriority.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel {

// Runs work on a thread of its own and hands what it returns to done on the receiver's thread,
// in one call, through the event loop: never inside this call, even when the work is quick.
// When the receiver is gone by then, done is not called. The work must touch nothing but the
// values it was given, since it may outlive the receiver; it is for work that would stop the
// windows for a noticeable moment (parsing a country file, reading a large web answer); it runs
// at a lower priority than the main thread.
template <class Work, class Done>
void runInBackground(QObject &receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    auto result = std::make_shared<std::optional<Result>>();
    QThread *thread = QThread::create([work = std::move(work), result]() mutable {
        lowerCurrentThreadPriority();
        result->emplace(work());
    });
    // Both run on the receiver's thread (the thread object lives there too) once the work is over.
    QObject::connect(thread, &QThread::finished, &receiver,
                     [result, done = std::move(done)]() mutable { done(std::move(**result)); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->moveToThread(receiver.thread());
    thread->start();
}

} // namespace quorvel
