#pragma once

#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

// Store calls wait for another program's lock (up to SQLite's busy timeout) and read or write a
// whole table: they run on a pool thread, so that the window keeps painting and answering.
namespace history {

// Runs work() on a pool thread, then then(result) on the program's main thread, where context
// lives, unless context is gone by then. work must touch nothing that thread uses meanwhile.
template <typename Work, typename Then> void runOffThread(QObject *context, Work work, Then then)
{
    // Made here and read only on context's thread: the guard is copied by the pool thread, never
    // looked through there.
    const QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), then = std::move(then)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then = std::move(then), result] {
                if (guard)
                    then(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace history
