#pragma once
#include <QFont>
#include <QStringList>

namespace kx {

// A CJK font at 9 pt, the size the twips layout was designed for.
inline QFont programFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    return font;
}

} // namespace kx
