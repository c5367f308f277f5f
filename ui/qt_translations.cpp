// Qt's own texts (dialog buttons, context menus, the error box's button) in the user's language.
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

namespace linejoin {

bool InstallQtTranslations(QTranslator& translator, const QLocale& locale) {
  QCoreApplication::removeTranslator(&translator);
  // Tries each of the locale's languages in turn ("ru_RU", then "ru"); a failed load leaves the
  // translator empty.
  if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace linejoin
