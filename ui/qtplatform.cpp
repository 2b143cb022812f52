#include "ui/qtplatform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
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

} // namespace ui
