#pragma once

#include <QString>
#include <QStringList>

class QAbstractScrollArea;

namespace support {

// Opens the context menu of a control in a shown window as the player does: by a right click on
// its viewport, or by the menu key with the control focused. Once the menu is up, it is closed
// and its item of that text, if any, triggered, as a click on the item does. Returns the menu's
// items, "-" for a separator; when no menu came up, one line that says why, which is no item of
// the program's menus.
QStringList openContextMenu(QAbstractScrollArea &control, bool keyboard, const QString &item);

} // namespace support
