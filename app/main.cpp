// kx4160-test: the program's entry. Parses the command line, makes the
// backend once, creates the main window and runs the event loop.
#include <QApplication>
#include <cstdio>

#include "acquisition/AcquisitionState.h"
#include "app/AppOptions.h"
#include "console/TestKX4160.h"
#include "console/UserMessage.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx4160-test"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_VERSION));

    int exitCode = 0;
    std::optional<kx::AppOptions> options = kx::parseAppOptions(QCoreApplication::arguments(), &exitCode);
    if (!options) return exitCode;

    // A maker's library or function that is missing is told in a message box.
    options->backend.notify = [](const std::string& text) { kx::showUserMessage(nullptr, QString::fromStdString(text)); };

    std::string error;
    const std::unique_ptr<kx::Backend> backend = kx::Backend::create(options->backend, &error);
    if (!backend) {
        std::fprintf(stderr, "kx4160-test: %s\n", error.c_str());
        return 2;
    }

    kx::AcquisitionState acquisition; // program-wide, outlives both windows
    kx::TestKX4160 window(backend->driver(), acquisition);
    window.show();
    return app.exec();
}
