#include "tests/support/contextmenu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace support {

QStringList openContextMenu(QWidget &control, bool keyboard, const QString &item, QList<QPointer<QAction>> *actions)
{
    QWidget *window = control.window();
    if (keyboard) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return {QStringLiteral("<window not active>")};
        control.setFocus(Qt::OtherFocusReason);
        if (!control.hasFocus())
            return {QStringLiteral("<control without focus>")};
    }

    QStringList items;
    bool menuShown = false;
    // Runs once the menu is up: a context menu runs its own event loop until it closes.
    QTimer::singleShot(0, &control, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuShown = true;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (actions)
                actions->append(action);
            if (!action->isSeparator() && action->text() == item)
                chosen = action;
        }
        // A menu closes before its item's action runs.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    if (keyboard) {
        // The platform turns the menu key into a keyboard context menu event for the window,
        // which passes it on to the widget with the focus; offscreen, the test does the first.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QApplication::sendEvent(window->windowHandle(), &event);
    } else {
        auto *area = qobject_cast<QAbstractScrollArea *>(&control);
        QWidget *clicked = area ? area->viewport() : &control;
        const QPoint pos(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, clicked->mapToGlobal(pos));
        QApplication::sendEvent(clicked, &event);
    }
    if (!QTest::qWaitFor([&] {
            return menuShown;
        }))
        return {QStringLiteral("<no menu>")};
    return items;
}

} // namespace support
