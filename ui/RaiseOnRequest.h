#pragma once
// The windowed program comes to the front when a second program of ours
// finds the card it drives in use and asks for it: the card lock's FIFO
// (Linux) or event (Windows) is watched from the event loop.
#include <QObject>
#include <QPointer>

class QWidget;

namespace kx {

class CardLock;

class RaiseOnRequest : public QObject {
public:
    explicit RaiseOnRequest(QObject* parent) : QObject(parent) {}

    // The window to raise (the main window, once it is made).
    void setWindow(QWidget* window) { window_ = window; }

    // Watches `lock` (nullptr: nothing) for requests. The lock must outlive
    // the watch or be followed by another watch.
    void watch(const CardLock* lock);

private:
    QPointer<QObject> notifier_;
    QPointer<QWidget> window_;
};

} // namespace kx
