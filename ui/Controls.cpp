/*
 * Builds the group boxes, labels, text boxes and push buttons that fill a window. Each public
 * function passes through one template that constructs, names and places the control; text boxes
 * and buttons then get one more setting. The parent comes first, since the place is worked out
 * from it and Qt makes it the control's owner.
 */
#include "ui/Controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/Twips.h"

namespace kx {

namespace {

// A control of kind T with its design text, named and placed in twips.
template <class T>
T* placed(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    // Works for any widget class with a (text, parent) constructor, as these four have.
    auto* control = new T(text, parent);
    control->setObjectName(name);
    control->setGeometry(twipsRect(parent, left, top, width, height));
    return control;
}

} // namespace

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                     int height)
{
    return placed<QGroupBox>(parent, name, text, left, top, width, height);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                  int height)
{
    return placed<QLabel>(parent, name, text, left, top, width, height);
}

QLineEdit* makeTextBox(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                       int height)
{
    auto* box = placed<QLineEdit>(parent, name, text, left, top, width, height);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    auto* b = placed<QPushButton>(parent, name, text, left, top, width, height);
    // Outside a QDialog Qt leaves this off, and Enter would then do nothing on a focused button.
    b->setAutoDefault(true);
    return b;
}

} // namespace kx
