#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kx {
namespace {

// A title bar and borders as most desktops draw them at 100 %.
constexpr QMargins kTypicalFrame(8, 32, 8, 8);

// `r` moved, not resized, so that as much of it as fits lies inside `area`;
// where it is larger, its left and top edges stay on the screen.
QRect movedInto(QRect r, const QRect& area)
{
    const int x = std::max(area.left(), std::min(r.left(), area.left() + area.width() - r.width()));
    const int y = std::max(area.top(), std::min(r.top(), area.top() + area.height() - r.height()));
    r.moveTo(x, y);
    return r;
}

} // namespace

QRect chooseFrame(const QRect& design, const QSize& minimum, const QRect& area, const QRect& keepClear)
{
    const QSize size(std::max(minimum.width(), std::min(design.width(), area.width())),
                     std::max(minimum.height(), std::min(design.height(), area.height())));
    const QRect atDesign = movedInto(QRect(design.topLeft(), size), area);
    if (keepClear.isEmpty() || !atDesign.intersects(keepClear)) return atDesign;

    // Whole, beside what is kept clear: right of it, below, left, above.
    const QPoint beside[] = {
        {keepClear.right() + 1, design.top()},
        {design.left(), keepClear.bottom() + 1},
        {keepClear.left() - size.width(), design.top()},
        {design.left(), keepClear.top() - size.height()},
    };
    for (const QPoint& p : beside) {
        const QRect r = movedInto(QRect(p, size), area);
        if (!r.intersects(keepClear)) return r;
    }
    // Narrower, in the room right or left of it, where that is still as wide as the window may be.
    const int rightRoom = area.right() - keepClear.right();
    if (rightRoom >= minimum.width())
        return movedInto(QRect(QPoint(keepClear.right() + 1, design.top()), QSize(rightRoom, size.height())), area);
    const int leftRoom = keepClear.left() - area.left();
    if (leftRoom >= minimum.width())
        return movedInto(QRect(QPoint(area.left(), design.top()), QSize(leftRoom, size.height())), area);
    return atDesign; // no room anywhere: inside the screen at least
}

QRect chooseFrameBeside(const QRect& design, const QSize& minimum, const QRect& area, const QRect& first,
                        const QRect& keepClear)
{
    const QSize full(std::min(design.width(), area.width()), std::min(design.height(), area.height()));
    if (first.isEmpty()) return chooseFrame(design, minimum.boundedTo(area.size()), area, keepClear);
    const QRect atDesign = movedInto(QRect(design.topLeft(), full), area);
    if (!atDesign.intersects(first)) return atDesign;

    // The rooms beside the first window, each as large as the screen leaves it.
    const QRect rooms[] = {
        QRect(QPoint(first.right() + 1, area.top()), area.bottomRight()),
        QRect(QPoint(area.left(), first.bottom() + 1), area.bottomRight()),
        QRect(area.topLeft(), QPoint(first.left() - 1, area.bottom())),
        QRect(area.topLeft(), QPoint(area.right(), first.top() - 1)),
    };
    for (const QRect& room : rooms) {
        if (room.width() < full.width() || room.height() < full.height()) continue;
        // As near its design place as the room allows.
        return movedInto(QRect(design.topLeft(), full), room);
    }
    QRect best;
    for (const QRect& room : rooms) {
        const QSize size(std::min(full.width(), room.width()), std::min(full.height(), room.height()));
        if (size.width() < minimum.width() || size.height() < minimum.height()) continue;
        const QRect r = movedInto(QRect(design.topLeft(), size), room);
        if (best.isEmpty() || r.width() * r.height() > best.width() * best.height()) best = r;
    }
    return best.isEmpty() ? chooseFrame(design, minimum.boundedTo(area.size()), area, keepClear) : best;
}

QMargins frameMarginsOf(QWidget* window)
{
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull()) return m;
    }
    return kTypicalFrame;
}

namespace {

// Moves `window` to `screen` (its own when null) and sets its geometry to the
// frame `choose` picks from its frame at the design place, its frame
// margins and the screen's available area.
template <typename Choose>
void place(QWidget* window, const QPoint& designPos, QScreen* screen, Choose choose)
{
    if (!screen) screen = window->screen();
    if (window->screen() != screen) window->setScreen(screen);
    const QMargins m = frameMarginsOf(window);
    const QRect design = QRect(screen->geometry().topLeft() + designPos, window->size()).marginsAdded(m);
    window->setGeometry(choose(design, m, screen->availableGeometry()).marginsRemoved(m));
}

} // namespace

void placeOnScreen(QWidget* window, const QPoint& designPos, const QRect& keepClear, QScreen* screen)
{
    place(window, designPos, screen, [&](const QRect& design, const QMargins& m, const QRect& area) {
        return chooseFrame(design, window->minimumSize().grownBy(m), area, keepClear);
    });
}

void placeBeside(QWidget* window, const QPoint& designPos, const QRect& first, const QRect& keepClear,
                 const QSize& minimum, QScreen* screen)
{
    place(window, designPos, screen, [&](const QRect& design, const QMargins& m, const QRect& area) {
        return chooseFrameBeside(design, minimum.grownBy(m), area, first, keepClear);
    });
}

} // namespace kx
