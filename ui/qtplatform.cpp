#include "ui/qtplatform.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ui {

bool installQtChineseTranslation(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(u":/translations/qtbase_zh_CN.qm"_s) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

QtMessageBoxes::QtMessageBoxes(QWidget *parent)
    : m_parent(parent)
{}

MessageBoxes::Answer QtMessageBoxes::show(Kind kind, const QString &text, const QString &title)
{
    const bool isQuestion = kind == Kind::Question;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Note:
        break;
    case Kind::Question:
        icon = QMessageBox::Question;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    }
    QMessageBox box(icon, title, text, isQuestion ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Cancel ? Answer::Cancel : Answer::Ok;
}

void QtWaiter::wait(int milliseconds, const QObject *context, std::function<void()> then)
{
    QTimer::singleShot(milliseconds, context, std::move(then));
}

bool QtUrlOpener::open(const QString &link)
{
    return QDesktopServices::openUrl(QUrl(link));
}

QtFileChooser::QtFileChooser(QWidget *parent)
    : m_parent(parent)
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{}

QString QtFileChooser::openFile(const QString &title, const QString &filter)
{
    return remembered(QFileDialog::getOpenFileName(m_parent, title, m_folder, filter));
}

QString QtFileChooser::saveFile(const QString &title, const QString &suggestedName, const QString &filter)
{
    const QString suggested = m_folder.isEmpty() ? suggestedName : QDir(m_folder).filePath(suggestedName);
    return remembered(QFileDialog::getSaveFileName(m_parent, title, suggested, filter));
}

QString QtFileChooser::remembered(const QString &path)
{
    if (!path.isEmpty())
        m_folder = QFileInfo(path).absolutePath();
    return path;
}

QtProgress::QtProgress(QWidget *parent)
    : m_parent(parent)
{}

QtProgress::~QtProgress() = default;

void QtProgress::begin(const QString &title, const QString &label)
{
    constexpr int Steps = 1000;
    m_dialog = std::make_unique<QProgressDialog>(label, u"取消"_s, 0, Steps, m_parent);
    m_dialog->setWindowTitle(title);
    // The bar is the dialog's, but kept here: the dialog's own setValue() serves the events of a
    // window-modal dialog once it shows, and this one never does.
    m_bar = new QProgressBar(m_dialog.get());
    m_dialog->setBar(m_bar);
    // Window-modal: the window's own controls stay blocked while the task runs, and only the
    // dialog's button takes clicks.
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(ShowAfterMilliseconds);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // Starts the dialog's timer, which shows it once the task has taken ShowAfterMilliseconds.
    m_dialog->setValue(0);
}

bool QtProgress::advance(qint64 done, qint64 total)
{
    if (!m_dialog)
        return true;
    // A cancelled dialog has hidden itself, and is left so.
    if (m_dialog->wasCanceled())
        return false;
    if (total > 0) {
        const int value = int(std::clamp<qint64>(done, 0, total) * m_dialog->maximum() / total);
        // Until it shows, the dialog's setValue() judges whether the task looks long enough to
        // show it now, and serves no events; from then on only the bar moves.
        if (m_dialog->isVisible())
            m_bar->setValue(value);
        else
            m_dialog->setValue(value);
    }
    return true;
}

void QtProgress::end()
{
    m_dialog.reset();
}

} // namespace ui
