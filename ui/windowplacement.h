#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QSettings;
class QWidget;

// Where the program's secondary windows (the plan record, the trend chart) open, and the size
// they remember between runs.
namespace ui {

// Sizes and places window as near size as fits, over owner where there is room (fitFrame()),
// on owner's screen (the primary screen without owner). Before the window is first shown: it has
// no frame yet, and takes the owner's.
void placeWindow(QWidget &window, QSize size, const QWidget *owner);

// The frame rectangle of a window whose frame wants wanted, centred over over but kept inside
// available, and shrunk to it where it is larger.
QRect fitFrame(QSize wanted, const QRect &over, const QRect &available);

// The size remembered under key, fallback where there is none, never below the window's smallest.
QSize rememberedSize(const QSettings &settings, const QString &key, QSize fallback, const QWidget &window);

// Remembers the window's size under key: its normal size while it is maximised or full screen.
void rememberSize(QSettings &settings, const QString &key, const QWidget &window);

} // namespace ui
