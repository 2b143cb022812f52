#pragma once

#include <functional>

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

// Records each pause and returns at once.
class FakeWaiter final : public ui::Waiter
{
public:
    void wait(int milliseconds) override;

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

} // namespace support
