// The application object: its title, its icon, Qt's translations, the box that shows every failure.
#include "ui/tapplication.h"

#include <exception>

#include <QIcon>
#include <QMessageBox>
#include <QPointer>

#include "ui/qt_translations.h"

namespace linejoin {

QString ApplicationTitle(const QString& executablePath) {
  QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) {
    name.truncate(dot);
  }
  if (name.isEmpty()) {
    return name;
  }
  return name.left(1) + name.mid(1).toLower();
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitle(applicationFilePath())) {
  setApplicationDisplayName(title_);
  setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
  // Before any window exists, so that every text Qt draws comes up translated. Without a
  // translation for the system's language Qt's texts stay English.
  InstallQtTranslations(qtTranslations_, QLocale::system());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ShowFailure(failure);
  }
  return true;
}

void TApplication::ShowFailure(const std::exception& failure) {
  auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    throw;  // no error box without the application object
  }
  // The failure's text carries file names as the core got them, in the local 8-bit encoding.
  application->ShowException(QString::fromLocal8Bit(failure.what()));
}

void TApplication::ShowException(const QString& message) {
  QPointer<QWidget> previous = activeWindow();
  QMessageBox box(QMessageBox::Critical, title_, message + u'.', QMessageBox::Ok, previous);
  // File names are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  if (previous != nullptr) {
    previous->activateWindow();
  }
}

}  // namespace linejoin
