#pragma once
// The controls both windows are made of, each with its object name, its
// design text and its design place in twips relative to `parent` (the window
// or a frame).
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kx {

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                     int height);

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                  int height);

// A single-line text box whose text starts at its edge.
QLineEdit* makeTextBox(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                       int height);

// A push button that Enter clicks while it has the focus.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height);

} // namespace kx
