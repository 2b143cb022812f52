/*
 * Carries a window's size from the settings to the screen and back. Sizes are stored without the
 * frame; placeWindow() adds the frame's margins so that fitFrame() can centre and clamp the whole
 * window, then takes them off again, because resize() leaves the frame out while move() counts it.
 */
#include "ui/windowplacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace ui {

void placeWindow(QWidget &window, QSize size, const QWidget *owner)
{
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // This window has no frame before it is first shown; the owner's frame is the same kind.
    QMargins frame;
    // Without a visible owner the margins stay zero.
    if (owner && owner->isVisible()) {
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(),
                         inner.top() - outer.top(),
                         outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QRect over = owner ? owner->frameGeometry() : screen->availableGeometry();
    const QRect placed = fitFrame(size.grownBy(frame), over, screen->availableGeometry());
    window.resize(placed.size().shrunkBy(frame));
    window.move(placed.topLeft());
}

QRect fitFrame(QSize wanted, const QRect &over, const QRect &available)
{
    // Shrinking comes first: std::clamp needs its upper limit no lower than its lower one.
    wanted = wanted.boundedTo(available.size());
    QRect frame(QPoint(), wanted);
    frame.moveCenter(over.center());
    // right() is left + width - 1, hence the + 1: on 0..1919 a frame 800 wide can start at 1120 at
    // most.
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

QSize rememberedSize(const QSettings &settings, const QString &key, QSize fallback, const QWidget &window)
{
    QSize size = settings.value(key).toSize();
    // A missing key gives an invalid QSize (-1, -1).
    if (!size.isValid())
        size = fallback;
    return size.expandedTo(window.minimumSizeHint());
}

void rememberSize(QSettings &settings, const QString &key, const QWidget &window)
{
    settings.setValue(key,
                      window.isMaximized() || window.isFullScreen() ? window.normalGeometry().size() : window.size());
}

} // namespace ui
