#pragma once

#include <QObject>

namespace ui {

class MainWindow;
class MessageBoxes;
class UrlOpener;
class Waiter;

// The text the instructions button writes into the four plan boxes.
QString instructionsText(const QString &contactNumber);
// The chat link the buy button hands to the desktop.
QString chatLink(const QString &contactNumber, const QString &chatSite);

// The instructions, after-sales and buy buttons: nothing here touches the draw data. Each action
// ends with finished(), after its pause where it has one.
class HelpActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpActions)

public:
    HelpActions(MainWindow &window,
                Waiter &waiter,
                MessageBoxes &messageBoxes,
                UrlOpener &urlOpener,
                const QString &contactNumber,
                const QString &chatSite,
                QObject *parent = nullptr);

public slots:
    void showInstructions();
    void onAfterSalesClicked();
    void onBuyClicked();

signals:
    void finished();

private:
    MainWindow &m_window;
    Waiter &m_waiter;
    MessageBoxes &m_messageBoxes;
    UrlOpener &m_urlOpener;
    const QString m_contactNumber;
    const QString m_chatSite;
};

} // namespace ui
