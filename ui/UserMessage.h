#pragma once
// The one way the program tells the user something went wrong: a message box,
// modal to its window, that does not block the caller, so timers keep running.
#include <QString>

class QMessageBox;
class QWidget;

namespace kx {

// Caption of the program's message boxes.
inline constexpr const char* kAppTitle = "kx4160-test";

QMessageBox* showUserMessage(QWidget* parent, const QString& text);

} // namespace kx
