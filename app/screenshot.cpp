// kx4160-screenshot: renders the program's windows on the simulated card,
// offscreen, into PNG files for the documentation.
//   kx4160-screenshot OUT_DIR
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "acquisition/AcquisitionState.h"
#include "console/TestKX4160.h"
#include "driver/sim/SimDriver.h"

namespace {

bool save(QWidget& w, const QString& path)
{
    QApplication::processEvents();
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "kx4160-screenshot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx4160-screenshot OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    kx::ManualClock clock; // a fixed moment, so the pictures are the same every time
    kx::sim::SimBackend card(kx::sim::SimConfig{}, clock);
    kx::AcquisitionState acquisition;
    kx::TestKX4160 main(card.driver(), acquisition);
    main.show();
    bool ok = save(main, out.filePath(QStringLiteral("main-window.png")));
    return ok ? 0 : 1;
}
