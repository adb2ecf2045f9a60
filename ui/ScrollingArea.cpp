#include "ui/ScrollingArea.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/WindowPlacement.h"

namespace kx {
namespace {

// The window's size is reckoned before it is shown, with the menu bar's
// height as its style gives it then; a style may draw it taller once shown
// (Windows' under Wine). Where the view then falls short of the controls and
// the screen has room, the window grows by what is missing, so that nothing
// scrolls that need not.
class GrowToFit final : public QObject {
public:
    GrowToFit(QWidget* window, QScrollArea* scroll) : QObject(window), window_(window), scroll_(scroll)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { grow(); });
        return false;
    }

private:
    void grow()
    {
        const QSize need = scroll_->widget()->minimumSize();
        const QSize room = scroll_->maximumViewportSize(); // the view without scroll bars
        // Only the height: a window narrower than its controls is so by
        // choice, and keeps the scroll bar that takes.
        int missing = need.height() - room.height();
        if (need.width() > room.width()) missing += window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_);
        if (missing <= 0) return;
        const QScreen* screen = window_->screen();
        const QRect frame =
            QRect(window_->geometry().topLeft(), window_->size() + QSize(0, missing)).marginsAdded(frameMarginsOf(window_));
        if (!screen || !screen->availableGeometry().contains(frame)) return;
        window_->setMaximumHeight(std::max(window_->maximumHeight(), window_->height() + missing));
        window_->resize(window_->width(), window_->height() + missing);
    }

    QWidget* window_;
    QScrollArea* scroll_;
};

} // namespace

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
    new GrowToFit(window, scroll);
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
