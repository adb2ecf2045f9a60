#pragma once
// A file's whole contents, as bytes, for comparing what a window wrote.
#include <QFile>
#include <QString>
#include <fstream>
#include <sstream>
#include <string>

namespace kx::test {

inline std::string fileText(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace kx::test
