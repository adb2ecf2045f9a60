#include "ui/Controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/Twips.h"

namespace kx {

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                     int height)
{
    auto* f = new QGroupBox(text, parent);
    f->setObjectName(name);
    f->setGeometry(twipsRect(parent, left, top, width, height));
    return f;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                  int height)
{
    auto* lbl = new QLabel(text, parent);
    lbl->setObjectName(name);
    lbl->setGeometry(twipsRect(parent, left, top, width, height));
    return lbl;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                       int height)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(twipsRect(parent, left, top, width, height));
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(twipsRect(parent, left, top, width, height));
    b->setAutoDefault(true);
    return b;
}

} // namespace kx
