#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractScrollArea;
class QAction;
class QWidget;

namespace support {

// Opens the context menu of a control in a shown window as the player does: by a right click on
// its viewport (on the control itself where it is no scroll area), or by the menu key with the
// control focused. Once the menu is up, it is closed and its item of that text, if any, triggered,
// as a click on the item does. Returns the menu's items, "-" for a separator; when no menu came up,
// one line that says why, which is no item of the program's menus. Where actions is given, it
// receives the menu's actions in the same order: those that went with the menu are null by the
// time it returns.
QStringList
openContextMenu(QWidget &control, bool keyboard, const QString &item, QList<QPointer<QAction>> *actions = nullptr);

} // namespace support
