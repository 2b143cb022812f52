#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include "ui/platform.h"

namespace support {

// Records every message box and answers from a queue (OK once the queue is empty). onShow runs
// while the box would be open, so a test can look at the window at that moment.
class FakeMessageBoxes final : public ui::MessageBoxes
{
public:
    struct Call
    {
        Kind kind;
        QString text;
        QString title;
    };

    Answer show(Kind kind, const QString &text, const QString &title = {}) override;

    QList<Call> calls;
    QList<Answer> answers;
    std::function<void(const Call &)> onShow;
};

// Records each pause and runs the step after it at once, before wait() returns.
class FakeWaiter final : public ui::Waiter
{
public:
    void wait(int milliseconds, const QObject *context, std::function<void()> then) override;

    QList<int> waits;
    std::function<void(int)> onWait;
};

// Records each link; reports success unless told otherwise.
class FakeUrlOpener final : public ui::UrlOpener
{
public:
    bool open(const QString &link) override;

    QStringList links;
    bool result = true;
};

// Answers each file dialog from a queue of paths (cancelled, an empty path, once it is empty) and
// records what each dialog offered.
class FakeFileChooser final : public ui::FileChooser
{
public:
    struct Call
    {
        QString title;
        QString suggestedName;
        QString filter;
        bool saving;
    };

    QString openFile(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &suggestedName, const QString &filter) override;

    QList<Call> calls;
    QStringList answers;
};

// Records each step of a task as done out of total; cancels at the step numbered cancelAt (from
// 1), or at the first step past cancelPast (a share of the total, above 0), when either is set,
// and at every later one. The handler feeds it on the window's thread while the task runs on
// another: offThread tells whether any call came from elsewhere, and the times, in ms from
// begin(), show how soon the task ended after its cancel.
class FakeProgress final : public ui::Progress
{
public:
    void begin(const QString &title, const QString &label) override;
    bool advance(qint64 done, qint64 total) override;
    void end() override;

    QString title;
    QString label;
    int begun = 0;
    int ended = 0;
    QList<std::pair<qint64, qint64>> steps;
    qsizetype cancelAt = 0;
    double cancelPast = 0;
    bool offThread = false;
    // When the first step that cancelled was answered, and when the task ended; -1 before.
    qint64 cancelledAfterMs = -1;
    qint64 endedAfterMs = -1;

private:
    void noteThread();

    QElapsedTimer m_clock;
};

} // namespace support
