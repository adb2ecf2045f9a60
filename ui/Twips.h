#pragma once
// Control positions are designed in twips (1/1440 inch); this is the one place
// they become pixels, at the widget's logical DPI.
#include <QRect>
#include <QWidget>
#include <cmath>

namespace kx {

inline int twipsToPixels(int twips, double dpi)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

inline QRect twipsRect(const QWidget* w, int left, int top, int width, int height)
{
    const double dx = w->logicalDpiX();
    const double dy = w->logicalDpiY();
    return QRect(twipsToPixels(left, dx), twipsToPixels(top, dy), twipsToPixels(width, dx),
                 twipsToPixels(height, dy));
}

} // namespace kx
