#pragma once

#include <memory>

#include "ui/platform.h"

class QCoreApplication;
class QProgressBar;
class QProgressDialog;
class QWidget;

namespace ui {

// The program's name. Qt titles a window that has no title of its own with the application name,
// so main() gives the application this name and the untitled message boxes show it. (A display
// name would instead be appended to every given window title.)
inline const QString ProgramName = QStringLiteral("算号通");

// Qt's own texts in Chinese: the buttons of the message boxes, the edit boxes' context menu. The
// translation is compiled into the program (sht_translations); false if it could not be loaded.
bool installQtChineseTranslation(QCoreApplication &app);

// Message boxes as QMessageBox, modal to the main window.
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr);
    Answer show(Kind kind, const QString &text, const QString &title = {}) override;

private:
    QWidget *m_parent;
};

// A single-shot timer.
class QtWaiter final : public Waiter
{
public:
    void wait(int milliseconds, const QObject *context, std::function<void()> then) override;
};

// QDesktopServices: the desktop's handler for the link's scheme, if there is one.
class QtUrlOpener final : public UrlOpener
{
public:
    bool open(const QString &link) override;
};

// QFileDialog, modal to the main window. It starts in the user's documents folder, then in the
// folder of the last file chosen.
class QtFileChooser final : public FileChooser
{
public:
    explicit QtFileChooser(QWidget *parent = nullptr);
    QString openFile(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &suggestedName, const QString &filter) override;

private:
    QString remembered(const QString &path);

    QWidget *m_parent;
    QString m_folder;
};

// A QProgressDialog modal to the main window, with the button 取消. It shows itself once the task
// looks like taking longer than ShowAfterMilliseconds; while it shows, the dialog's button, but
// nothing else of the window, takes clicks. advance() only moves the bar and serves no events: the
// task runs elsewhere, and the window's event loop keeps the dialog and the window painting.
class QtProgress final : public Progress
{
public:
    static constexpr int ShowAfterMilliseconds = 500;

    explicit QtProgress(QWidget *parent = nullptr);
    ~QtProgress() override;
    void begin(const QString &title, const QString &label) override;
    bool advance(qint64 done, qint64 total) override;
    void end() override;

private:
    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    // The dialog's bar, which the dialog owns.
    QProgressBar *m_bar = nullptr;
};

} // namespace ui
