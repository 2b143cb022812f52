/*
 * Replaces the user-facing services of the window with scripted ones that record their calls.
 * Dialogs take their replies from queues the test fills, and the waiter goes on without any delay.
 * FakeProgress decides in advance() whether to cancel and times that against the clock begin()
 * starts.
 */
#include "tests/support/fakes.h"

#include <QCoreApplication>
#include <QThread>

namespace support {

ui::MessageBoxes::Answer FakeMessageBoxes::show(Kind kind, const QString &text, const QString &title)
{
    const Call call{kind, text, title};
    calls.append(call);
    // The call is already recorded, and the answer is taken only afterwards, so the hook can still
    // queue one.
    if (onShow)
        onShow(call);
    return answers.isEmpty() ? Answer::Ok : answers.takeFirst();
}

void FakeWaiter::wait(int milliseconds, const QObject *, std::function<void()> then)
{
    waits.append(milliseconds);
    if (onWait)
        onWait(milliseconds);
    then();
}

bool FakeUrlOpener::open(const QString &link)
{
    links.append(link);
    return result;
}

QString FakeFileChooser::openFile(const QString &title, const QString &filter)
{
    // Open and save dialogs draw on the same queue, so answers must be in the order the dialogs
    // appear.
    calls.append({title, {}, filter, false});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

QString FakeFileChooser::saveFile(const QString &title, const QString &suggestedName, const QString &filter)
{
    calls.append({title, suggestedName, filter, true});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

void FakeProgress::begin(const QString &taskTitle, const QString &taskLabel)
{
    noteThread();
    title = taskTitle;
    label = taskLabel;
    ++begun;
    m_clock.start();
}

bool FakeProgress::advance(qint64 done, qint64 total)
{
    noteThread();
    steps.append({done, total});
    // The step just added counts, so cancelAt 3 cancels the third call. With cancelPast 0.5 and a
    // total of 200, 100 goes on and 101 cancels. The last condition keeps every later step
    // cancelled.
    const bool cancels = (cancelAt > 0 && steps.size() >= cancelAt)
                         || (cancelPast > 0 && total > 0 && double(done) > cancelPast * double(total))
                         || cancelledAfterMs >= 0;
    if (cancels && cancelledAfterMs < 0)
        cancelledAfterMs = m_clock.elapsed();
    return !cancels;
}

void FakeProgress::end()
{
    noteThread();
    ++ended;
    endedAfterMs = m_clock.elapsed();
}

void FakeProgress::noteThread()
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        offThread = true;
}

} // namespace support
