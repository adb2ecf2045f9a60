// kx4160-station: the production line's station over the check. Reads its
// engineer's configuration, opens the results store, and shows the window.
#include <QApplication>
#include <QTranslator>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "check/cli/RunStore.h"
#include "common/ConsoleOutput.h"
#include "common/Utf8Path.h"
#include "station/StationSetup.h"
#include "station/StationTranslation.h"
#include "station/StationWindow.h"
#include "store/Store.h"
#include "ui/Translations.h"

int main(int argc, char* argv[])
{
    const std::vector<std::string> args = kx::utf8Arguments(argc, argv);
    int exitCode = 0;
    std::string error;
    const std::optional<kx::station::StationSetup> setup = kx::station::stationSetup(args, &exitCode, &error);
    if (!setup) {
        if (!error.empty()) kx::writeText(stderr, "kx4160-station: " + error + "\n");
        return exitCode;
    }
    std::error_code made;
    std::filesystem::create_directories(kx::utf8Path(setup->reportsFolder), made);
    if (made) {
        kx::writeText(stderr, "kx4160-station: reports " + setup->reportsFolder + ": " + made.message() + "\n");
        return 2;
    }
    std::unique_ptr<kx::check::RunStore> store;
    // A second connection to the same store, for a serial's earlier runs.
    std::unique_ptr<kx::store::Store> history;
    if (!setup->check.db.empty()) {
        kx::Sentence refused;
        store = kx::check::openRunStore(setup->check, &refused);
        if (store) history = kx::store::Store::open(setup->check.db, &error);
        if (!store || !history) {
            kx::writeText(stderr, "kx4160-station: " +
                                      (store ? error : refused.in(setup->check.backend.language)) + "\n");
            return 2;
        }
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx4160-station"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    for (const QString& file : kx::installTranslations(setup->check.backend.language))
        kx::writeText(stderr, "kx4160-station: translation " + file.toStdString() + " not found; those texts stay untranslated\n");
    if (!kx::station::installStationTranslation(setup->check.backend.language))
        kx::writeText(stderr, "kx4160-station: the station's English translation is missing; its texts stay in Chinese\n");
    kx::station::StationWindow window(*setup, store.get(), history.get());
    window.show();
    return app.exec();
}
