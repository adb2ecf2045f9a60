#pragma once
// Where a top-level window opens on a bench screen: at its design place when
// the whole window, frame included, lies inside the screen's available area
// and clear of what it must not cover (the other window's per-bit view);
// otherwise beside that, or at least inside the screen.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace kx {

// The frame's rectangle for a window whose frame would be `design` and may
// shrink to `minimum`, inside `area` (the screen's available geometry) and
// clear of `keepClear` where there is room beside it. An empty `keepClear`
// asks for nothing to be kept clear.
QRect chooseFrame(const QRect& design, const QSize& minimum, const QRect& area, const QRect& keepClear);

// Where a second window opens beside a first one (`first`, its frame): at
// its full size (`design`'s) clear of the whole first window where the
// screen has room for that, right of it, below, left or above; else clear of
// it at a smaller size, no smaller than `minimum`, in the room beside it that
// shows the most of the window; else as chooseFrame places it clear of
// `keepClear` alone.
QRect chooseFrameBeside(const QRect& design, const QSize& minimum, const QRect& area, const QRect& first,
                        const QRect& keepClear);

// The window's frame margins: the platform's once it knows them, else those
// of a typical title bar and border, so that a window placed before its
// first showing leaves room for them.
QMargins frameMarginsOf(QWidget* window);

// Places `window` on `screen` (its own when null): its client area designed
// at `designPos` (pixels from the screen's top left), shrunk down to its
// minimum size where the screen is smaller, by chooseFrame.
void placeOnScreen(QWidget* window, const QPoint& designPos, const QRect& keepClear = {},
                   QScreen* screen = nullptr);

// Places `window` as placeOnScreen does, beside the window whose frame is
// `first`, by chooseFrameBeside: `minimum` is the smallest client area it
// opens at to stay clear of `first` (the user may make it smaller still, down
// to its minimum size).
void placeBeside(QWidget* window, const QPoint& designPos, const QRect& first, const QRect& keepClear,
                 const QSize& minimum, QScreen* screen = nullptr);

} // namespace kx
