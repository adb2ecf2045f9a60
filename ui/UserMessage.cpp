/*
 * Shows a box without waiting; closing it deletes it and leaves the returned pointer dangling.
 */
#include "ui/UserMessage.h"

#include <QMessageBox>

namespace kx {

QMessageBox* showUserMessage(QWidget* parent, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a parent, the whole application is blocked.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->show();
    return box;
}

} // namespace kx
