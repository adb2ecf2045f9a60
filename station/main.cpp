// kx4160-station: the production line's station over the check. Reads its
// engineer's configuration, opens the results store, and shows the window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "check/cli/RunStore.h"
#include "common/CardLock.h"
#include "common/ConsoleOutput.h"
#include "common/ParentConsole.h"
#include "common/Utf8Path.h"
#include "driver/Backend.h"
#include "station/StationSetup.h"
#include "station/StationTranslation.h"
#include "station/StationWindow.h"
#include "store/Store.h"
#include "ui/RaiseOnRequest.h"
#include "ui/Translations.h"

namespace {

void installAllTranslations(kx::Language language)
{
    for (const QString& file : kx::installTranslations(language))
        kx::writeText(stderr, "kx4160-station: translation " + file.toStdString() + " not found; those texts stay untranslated\n");
    if (!kx::station::installStationTranslation(language))
        kx::writeText(stderr, "kx4160-station: the station's English translation is missing; its texts stay in Chinese\n");
}

// The second station for a card: said on standard error and in a box that
// goes by itself, while the first comes to the front.
int tellStationRunning(kx::Language language, const std::string& backend, int cardNo,
                       const std::string& holder)
{
    installAllTranslations(language);
    const QString text = QCoreApplication::translate("StationMain", "此板卡（%1 第 %2 号）已有测试工位在运行（%3）：已请它来到前面。")
                             .arg(QString::fromStdString(backend))
                             .arg(cardNo)
                             .arg(QString::fromStdString(holder.empty() ? "kx4160-station" : holder));
    kx::writeText(stderr, "kx4160-station: " + text.toStdString() + "\n");
    QMessageBox box(QMessageBox::Information, QStringLiteral("kx4160-station"), text, QMessageBox::Ok);
    QTimer::singleShot(5000, &box, &QMessageBox::accept);
    box.exec();
    return 2;
}

// What stops the station before its window opens. On Windows it is started
// from the Start menu, with no console to read, so it is told in a message
// box as well.
int refused(int argc, char* argv[], const std::string& error)
{
    kx::writeText(stderr, "kx4160-station: " + error + "\n");
#ifdef _WIN32
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, QStringLiteral("kx4160-station"), QString::fromStdString(error));
#else
    (void)argc;
    (void)argv;
#endif
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    kx::useParentConsole();
    const std::vector<std::string> args = kx::utf8Arguments(argc, argv);
    int exitCode = 0;
    std::string error;
    const std::optional<kx::station::StationSetup> setup = kx::station::stationSetup(args, &exitCode, &error);
    if (!setup) return error.empty() ? exitCode : refused(argc, argv, error);
    // One station per card: the second one for the same backend and card
    // number brings the first to the front and ends.
    const std::string backend = kx::backendName(setup->check.backend.kind);
    const int cardNo = setup->check.settings.cardNo;
    std::unique_ptr<kx::CardLock> stationLock;
    std::string holder;
    switch (kx::CardLock::takeStation(backend, cardNo, "kx4160-station", &stationLock, &holder, &error)) {
    case kx::CardLock::Outcome::Held:
        break;
    case kx::CardLock::Outcome::Busy: {
        QApplication app(argc, argv);
        return tellStationRunning(setup->check.backend.language, backend, cardNo, holder);
    }
    case kx::CardLock::Outcome::Failed:
        return refused(argc, argv, "the station's lock: " + error);
    }
    std::error_code made;
    std::filesystem::create_directories(kx::utf8Path(setup->reportsFolder), made);
    if (made) return refused(argc, argv, "reports " + setup->reportsFolder + ": " + made.message());
    std::unique_ptr<kx::check::RunStore> store;
    // A second connection to the same store, for a serial's earlier runs.
    std::unique_ptr<kx::store::Store> history;
    if (!setup->check.db.empty()) {
        kx::Sentence storeRefusal;
        store = kx::check::openRunStore(setup->check, &storeRefusal);
        if (store) history = kx::store::Store::open(setup->check.db, &error);
        if (!store || !history)
            return refused(argc, argv, store ? error : storeRefusal.in(setup->check.backend.language));
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx4160-station"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    installAllTranslations(setup->check.backend.language);
    kx::RaiseOnRequest raise(&app);
    raise.watch(stationLock.get());
    kx::station::StationWindow window(*setup, store.get(), history.get());
    raise.setWindow(&window);
    window.show();
    return app.exec();
}
