#pragma once

#include "ui/platform.h"

class QWidget;

// Message boxes as QMessageBox, modal to the main window.
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr);
    Answer show(Kind kind, const QString &text, const QString &title = {}) override;

private:
    QWidget *m_parent;
};

// Runs a local event loop for the pause with user input held back: the window repaints and
// timers tick, and clicks made meanwhile are served once the pause is over.
class QtWaiter final : public Waiter
{
public:
    void wait(int milliseconds) override;
};

// QDesktopServices: the desktop's handler for the link's scheme, if there is one.
class QtUrlOpener final : public UrlOpener
{
public:
    bool open(const QString &link) override;
};
