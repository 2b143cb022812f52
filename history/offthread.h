#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtGlobal>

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

// How far work on a pool thread has come, and whether the window's thread asked it to stop. The
// work reports from its thread and the window's thread reads the reports and cancels from its
// own; neither ever waits for the other.
class JobProgress
{
public:
    struct Report
    {
        qint64 done = 0;
        qint64 total = 0;
    };

    // On the work's thread: done out of total. False once a cancel was asked, for the work to stop.
    bool report(qint64 done, qint64 total)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_latest = {done, total};
            ++m_reports;
        }
        return !isCancelled();
    }

    // On the window's thread: the latest report, where one came since the last call.
    std::optional<Report> news()
    {
        const std::lock_guard lock(m_mutex);
        if (m_reports == m_taken)
            return std::nullopt;
        m_taken = m_reports;
        return m_latest;
    }

    // From any thread; the work sees it at its next report.
    void cancel()
    {
        m_cancelled.store(true);
    }
    bool isCancelled() const
    {
        return m_cancelled.load();
    }

private:
    std::mutex m_mutex;
    Report m_latest;
    qint64 m_reports = 0;
    qint64 m_taken = 0;
    std::atomic<bool> m_cancelled = false;
};

} // namespace history
