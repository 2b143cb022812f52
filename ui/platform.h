#pragma once

#include <functional>

#include <QString>

class QObject;

// The few things the handlers need from the desktop, behind small interfaces so that every
// handler can be driven by a test without a real dialog, pause or browser.

namespace ui {

// A modal message box. A note has an OK button only and no icon; information and a warning
// have an OK button and their icon; a question has OK and Cancel and the question-mark icon. An
// empty title leaves the platform's default title.
class MessageBoxes
{
public:
    enum class Kind
    {
        Note,
        Question,
        Information,
        Warning,
    };
    enum class Answer
    {
        Ok,
        Cancel,
    };

    virtual ~MessageBoxes() = default;
    virtual Answer show(Kind kind, const QString &text, const QString &title = {}) = 0;
};

// A pause before the next step of a handler. The step runs from the event loop once the pause is
// over, and not at all once context is gone; meanwhile the window repaints and timers tick. The
// pause holds back nothing by itself: whoever waits holds the player's input until its steps end.
class Waiter
{
public:
    virtual ~Waiter() = default;
    virtual void wait(int milliseconds, const QObject *context, std::function<void()> then) = 0;
};

// Hands a link to whatever the desktop has registered for its scheme. The link is passed
// exactly as given; nothing is escaped or appended.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QString &link) = 0;
};

// The desktop's file dialogs. Each gives the chosen file's path, or an empty text when the user
// cancelled. filter lists the choices as "文本文件 (*.txt *.csv);;所有文件 (*)".
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual QString openFile(const QString &title, const QString &filter) = 0;
    virtual QString saveFile(const QString &title, const QString &suggestedName, const QString &filter) = 0;
};

// How far a long task of a handler has come, with a way for the user to cancel it. The real one
// appears only once the task has taken a moment. The task runs off the window's thread; the
// handler calls these on the window's thread, from its event loop, and each returns at once.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void begin(const QString &title, const QString &label) = 0;
    // done out of total; false once the user has cancelled, and from then on.
    virtual bool advance(qint64 done, qint64 total) = 0;
    virtual void end() = 0;
};

} // namespace ui
