#pragma once
// The program's icon, on both windows' title bars and the task bar: the
// packaged SVG icon, rendered at build time into the sizes desktops ask for.
#include <QIcon>
#include <QString>

namespace kx {

inline QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 256}) icon.addFile(QStringLiteral(":/icons/kx4160-test-%1.png").arg(size));
    return icon;
}

} // namespace kx
