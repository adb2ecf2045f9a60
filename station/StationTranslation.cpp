/*
 * Swaps the application's English translator in or out, remembering the installed one between
 * calls so that a repeated call replaces it.
 */
#include "station/StationTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kx::station {

bool installStationTranslation(Language language)
{
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (language == Language::Chinese) return true;
    auto* translator = new QTranslator;
    if (!translator->load(QStringLiteral(":/i18n/kx4160-station_en.qm"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Remembered only after a successful load, so a failed one leaves it null.
    installed = translator;
    return true;
}

} // namespace kx::station
