// kx4160-test: the program's entry. Parses the command line, makes the
// backend once, creates the main window and runs the event loop.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

#include "acquisition/AcquisitionState.h"
#include "app/AppOptions.h"
#include "app/NoDisplay.h"
#include "common/ParentConsole.h"
#include "ui/RaiseOnRequest.h"
#include "app/StopSignalWatch.h"
#include "common/ConsoleOutput.h"
#include "console/TestKX4160.h"
#include "ui/Translations.h"
#include "ui/UserMessage.h"

namespace {

bool asksForHelpOrVersion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    kx::useParentConsole();
    QCoreApplication::setApplicationName(QStringLiteral("kx4160-test"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    // --help and --version need no display: answer them without the GUI.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        int code = 0;
        kx::parseAppOptions(QCoreApplication::arguments(), &code);
        return code;
    }

    // Qt's platform starts here: without a display it cannot, and the user
    // is told so.
    std::optional<kx::NoDisplayGuard> noDisplay(std::in_place);
    QApplication app(argc, argv);
    noDisplay.reset();
    // Ties the windows to the desktop entry (Wayland's app id; X11's class is
    // the application name, the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kx4160_test.KX4160Test"));
    int exitCode = 0;
    std::optional<kx::AppOptions> options = kx::parseAppOptions(QCoreApplication::arguments(), &exitCode);
    if (!options) return exitCode;
    for (const QString& file : kx::installTranslations(options->backend.language))
        kx::writeText(stderr, "kx4160-test: translation " + file.toStdString() + " not found; those texts stay untranslated\n");

    // A maker's library or function that is missing is told in a message box,
    // over the main window: the start-up lookup can fail before the window is
    // shown, so the box waits for the event loop.
    QWidget* owner = nullptr;
    options->backend.notify = [&owner](const std::string& text) {
        QTimer::singleShot(0, qApp, [&owner, message = QString::fromStdString(text)] { kx::showUserMessage(owner, message); });
    };

    // A trace that stops being written is not a run to go on with silently:
    // the user is told, and the program ends with exit code 2.
    options->backend.traceFailed = [&owner, language = options->backend.language](const kx::Sentence& failure) {
        const std::string text = failure.in(language);
        kx::writeText(stderr, "kx4160-test: " + text + "\n");
        QTimer::singleShot(0, qApp, [&owner, text] {
            QMessageBox* box = kx::showUserMessage(
                owner, QCoreApplication::translate("kx4160-test", "无法写入跟踪文件，程序将退出。（%1）")
                           .arg(QString::fromStdString(text)));
            // Closed first, the windows end their work as a user's close
            // would: a running recording gets its run record.
            QObject::connect(box, &QDialog::finished, qApp, [] {
                QApplication::closeAllWindows();
                QCoreApplication::exit(2);
            });
        });
    };
    // SIGTERM, SIGHUP and Ctrl+C in its terminal end the program as closing
    // its windows does: a running acquisition stopped, a recording finished
    // with its run record.
    kx::watchStopSignals(&app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    // On a maker's card, the one looked up last is this program's; a second
    // program that finds it in use asks this one to come to the front.
    auto* raise = new kx::RaiseOnRequest(&app);
    options->backend.cardHeld = [raise](const kx::CardLock* held) { raise->watch(held); };
    options->backend.program = "kx4160-test";
    options->backend.version = KX_VERSION;

    kx::Sentence error;
    const std::unique_ptr<kx::Backend> backend = kx::Backend::create(options->backend, &error);
    if (!backend) {
        kx::writeText(stderr, "kx4160-test: " + error.in(options->backend.language) + "\n");
        return 2;
    }

    kx::AcquisitionState acquisition; // program-wide, outlives both windows
    kx::TestKX4160 window(backend->driver(), acquisition);
    owner = &window;
    raise->setWindow(&window);
    window.show();
    return app.exec();
}
