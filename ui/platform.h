#pragma once

#include <QString>

// The few things the handlers need from the desktop, behind small interfaces so that every
// handler can be driven by a test without a real dialog, pause or browser.

namespace ui {

// A modal message box. A note has an OK button only and no icon; a question has OK and
// Cancel and the question-mark icon. An empty title leaves the platform's default title.
class MessageBoxes
{
public:
    enum class Kind
    {
        Note,
        Question,
    };
    enum class Answer
    {
        Ok,
        Cancel,
    };

    virtual ~MessageBoxes() = default;
    virtual Answer show(Kind kind, const QString &text, const QString &title = {}) = 0;
};

// A pause inside a handler. The real one keeps the window repainting and timers ticking but
// holds back user input until it ends, so no handler ever starts inside another.
class Waiter
{
public:
    virtual ~Waiter() = default;
    virtual void wait(int milliseconds) = 0;
};

// Hands a link to whatever the desktop has registered for its scheme. The link is passed
// exactly as given; nothing is escaped or appended.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QString &link) = 0;
};

} // namespace ui
