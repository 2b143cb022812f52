#include "ui/qtplatform.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

QtMessageBoxes::QtMessageBoxes(QWidget *parent)
    : m_parent(parent)
{}

MessageBoxes::Answer QtMessageBoxes::show(Kind kind, const QString &text, const QString &title)
{
    const bool isQuestion = kind == Kind::Question;
    QMessageBox box(isQuestion ? QMessageBox::Question : QMessageBox::NoIcon,
                    title,
                    text,
                    isQuestion ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Cancel ? Answer::Cancel : Answer::Ok;
}

void QtWaiter::wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool QtUrlOpener::open(const QString &link)
{
    return QDesktopServices::openUrl(QUrl(link));
}
