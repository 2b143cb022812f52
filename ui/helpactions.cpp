/*
 * Carries out the help buttons by filling the plan boxes, showing a note or opening a chat link.
 * The first two hand their work to the waiter and emit finished() inside that callback, so the
 * click returns before the action has ended; the link is opened directly. The window, waiter,
 * message boxes and opener are held by reference and must outlive this object.
 */
#include "ui/helpactions.h"

#include "ui/fieldnames.h"
#include "ui/mainwindow.h"
#include "ui/platform.h"

using namespace Qt::StringLiterals;

namespace ui {

QString instructionsText(const QString &contactNumber)
{
    return u"              使用说明            \r\n"
           u"当产生新的号码时按下'刷新彩票数据' \r\n"
           u"'刷新彩票数据' \r\n"
           u"然后按下计算公式即可 \r\n"
           u"\r\n"
           u"本软件只计算直选后二(键盘输入)\r\n"
           u"\r\n"
           u"(加盟)技术支持请联系QQ:"_s
           + contactNumber;
}

QString chatLink(const QString &contactNumber, const QString &chatSite)
{
    return u"tencent://message/?uin="_s + contactNumber + u"&Site="_s + chatSite + u"&Menu=yes"_s;
}

HelpActions::HelpActions(MainWindow &window,
                         Waiter &waiter,
                         MessageBoxes &messageBoxes,
                         UrlOpener &urlOpener,
                         const QString &contactNumber,
                         const QString &chatSite,
                         QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_waiter(waiter)
    , m_messageBoxes(messageBoxes)
    , m_urlOpener(urlOpener)
    , m_contactNumber(contactNumber)
    , m_chatSite(chatSite)
{}

void HelpActions::showInstructions()
{
    m_waiter.wait(500, this, [this] {
        const QString text = ui::instructionsText(m_contactNumber);
        // Plans are numbered as in PlanBox::All, 0 to 3, and each box gets the same text.
        for (int plan = 0; plan < int(PlanBox::All.size()); ++plan)
            m_window.showPlan(plan, text);
        emit finished();
    });
}

void HelpActions::onAfterSalesClicked()
{
    m_waiter.wait(1500, this, [this] {
        m_messageBoxes.show(MessageBoxes::Kind::Note, u"连接数据失败..."_s);
        emit finished();
    });
}

void HelpActions::onBuyClicked()
{
    // Without a handler for the scheme nothing happens, and nothing is reported.
    m_urlOpener.open(ui::chatLink(m_contactNumber, m_chatSite));
    // Sent whatever came of the opening, so a listener waiting for the end of the action is not
    // left waiting.
    emit finished();
}

} // namespace ui
