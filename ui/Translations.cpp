/*
 * Swaps the application's translators as a set. Those installed here are children of the
 * application object under one shared object name, by which the next call finds and deletes them.
 * Translators with other names stay in place.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kx {
namespace {

const QString kOurs = QStringLiteral("kx-translator");

bool install(const QString& file, const QStringList& folders)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    translator->setObjectName(kOurs);
    // Order counts: the first folder whose file loads ends the search, and only then is the
    // translator installed.
    for (const QString& folder : folders) {
        if (translator->load(file, folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace

QStringList qtTranslationFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QStringList installTranslations(Language language)
{
    // A second call switches: the translators of the first go.
    for (QTranslator* old : QCoreApplication::instance()->findChildren<QTranslator*>(kOurs, Qt::FindDirectChildrenOnly)) {
        // findChildren returned its own list, so deleting a child here does not upset the loop.
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const bool english = language == Language::English;
    QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                : QLocale(QLocale::Chinese, QLocale::China));
    QStringList missing;
    if (english && !install(QStringLiteral("kx4160-test_en.qm"), {QStringLiteral(":/i18n")}))
        missing << QStringLiteral(":/i18n/kx4160-test_en.qm");
    // Qt's source texts are English already: qtbase_en.qm only brings plural
    // forms, so its absence is no loss worth telling.
    const QString qtFile = english ? QStringLiteral("qtbase_en.qm") : QStringLiteral("qtbase_zh_CN.qm");
    // install() stands first so that it runs for English too; with `!english` in front, English
    // would never get Qt's plural forms.
    if (!install(qtFile, qtTranslationFolders()) && !english) missing << qtFile;
    return missing;
}

} // namespace kx
