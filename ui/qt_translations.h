// Qt's own texts (dialog buttons, context menus, the error box's button) in the user's language.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace linejoin {

// Loads Qt's own translation (qtbase, from Qt's translations folder) for the language of `locale`
// into `translator` and installs it into the application, which must exist; an earlier one it held
// is dropped. False where none is installed for that language: Qt's texts then stay English.
bool InstallQtTranslations(QTranslator& translator, const QLocale& locale);

}  // namespace linejoin
