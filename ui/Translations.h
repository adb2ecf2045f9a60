#pragma once
// The language of the windows. Their source texts are the designed Chinese
// ones, so Chinese needs only Qt's own translation (of the standard dialogs
// and the message boxes' buttons); English adds the program's translation,
// built into the program as a resource.
#include <QStringList>

#include "common/Language.h"

namespace kx {

// Installs the translators of the language into the application (a
// QCoreApplication must exist) and makes its locale the default, whatever the
// system's; a second call replaces the first one's translators. Returns the
// translation files that could not be loaded; the program then runs with
// those texts untranslated.
QStringList installTranslations(Language language);

// Where Qt's own translations are looked for: a "translations" folder beside
// the program first (the Windows zip), then Qt's own folder.
QStringList qtTranslationFolders();

} // namespace kx
