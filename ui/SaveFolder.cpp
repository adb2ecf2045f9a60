#include "ui/SaveFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace kx {

QString saveFolder(const QString& last)
{
    // The platform names a documents folder whether or not it was ever made.
    for (const QString& folder : {last, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!folder.isEmpty() && QDir(folder).exists()) return QDir(folder).absolutePath();
    return QDir::homePath();
}

} // namespace kx
