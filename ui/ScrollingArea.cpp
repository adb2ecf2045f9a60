#include "ui/ScrollingArea.h"

#include <QLayout>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

QWidget* addScrollingArea(QWidget* window)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // the controls keep their own tab order
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("controlArea"));
    scroll->setWidget(area);
    layout->addWidget(scroll);
    return area;
}

int menuBarHeight(const QWidget* window)
{
    const QLayout* layout = window->layout();
    return layout && layout->menuBar() ? layout->menuBar()->sizeHint().height() : 0;
}

QSize wholeSize(const QWidget* window, const QSize& areaSize, const QSize& room)
{
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    const int menu = menuBarHeight(window);
    QSize whole(areaSize.width(), areaSize.height() + menu);
    if (room.width() < areaSize.width()) whole.rheight() += bar;
    if (room.height() - menu < areaSize.height()) whole.rwidth() += bar;
    return whole;
}

} // namespace kx
