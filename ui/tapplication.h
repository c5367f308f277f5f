// The application object: its title, its icon, Qt's translations, the box that shows every failure.
#pragma once

#include <exception>

#include <QApplication>
#include <QString>
#include <QTranslator>

namespace linejoin {

// The title an executable's path gives: its file name without the folder, cut before the first
// ".", every character after the first in lower case ("/opt/MyTool.Beta.exe" gives "Mytool").
QString ApplicationTitle(const QString& executablePath);

// The application: its title comes from the executable's name and is also the display name; the
// window icon is MAINICON; Qt's own texts are in the system's language where Qt has a translation
// for it. A failure (any std::exception) that leaves an event handler is shown
// in the error box, and the event loop goes on.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  const QString& Title() const { return title_; }

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the error box for `message`: the message and a full stop, under the title, with one
  // OK button and the error icon, modal to the whole application. Returns when it is closed.
  void ShowException(const QString& message);

  // Shows `failure` in the running application's error box. Widget and signal code is built
  // without exception support, so handlers hand their failures over here instead of letting
  // them unwind through it; notify() is the net for any other event handler. Call it from the
  // catch block of `failure`: without an application object it is thrown on.
  static void ShowFailure(const std::exception& failure);

 private:
  QString title_;
  QTranslator qtTranslations_;
};

}  // namespace linejoin
