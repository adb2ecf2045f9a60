#pragma once
// A window's controls on an area of their own that scrolls where the window
// is smaller than they are (a small screen at a large scale), so that every
// control can still be reached; where the window is as large as the area,
// nothing of it shows.
#include <QSize>

class QWidget;

namespace kx {

// Fills `window` with a frameless scroll area ("scrollArea") and returns the
// area ("controlArea") that the window's controls are made on. The area
// takes the view's size within its own minimum and maximum size; Tab brings
// each control into view.
QWidget* addScrollingArea(QWidget* window);

// The height of the menu bar above the area, 0 where there is none.
int menuBarHeight(const QWidget* window);

// The largest client size of `window` for an area of `areaSize` given `room`
// on the screen: the area's own with the menu bar above it, and where it does
// not fit one way, the scroll bar that this takes added the other way.
QSize wholeSize(const QWidget* window, const QSize& areaSize, const QSize& room);

} // namespace kx
