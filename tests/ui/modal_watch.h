// Test helper: acts on a modal dialog from inside the event loop that the dialog runs.
#pragma once

#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace linejoin::test {

// While it lives, hands every modal dialog of class `Dialog` that comes up to `act`, which closes
// it; one that `act` leaves open (a check failed in it) is cancelled so that the test goes on.
// Count() tells how many came up.
template <typename Dialog>
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(Dialog*)> act) : act_(std::move(act)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // `act` may wait in an event loop of its own, where this timer goes on firing.
      if (busy_) {
        return;
      }
      if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
          dialog != nullptr && dialog->isVisible()) {
        ++count_;
        busy_ = true;
        act_(dialog);
        busy_ = false;
        if (dialog->isVisible()) {
          dialog->reject();
        }
      }
    });
    timer_.start();
  }

  int Count() const { return count_; }

 private:
  std::function<void(Dialog*)> act_;
  QTimer timer_;
  int count_ = 0;
  bool busy_ = false;
};

// What an error box showed, read while it was up.
struct ShownBox {
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  Qt::TextFormat format = Qt::AutoText;
};

// Watches for error boxes: records each one into `seen` and presses its OK button.
inline ModalWatch<QMessageBox> RecordErrorBoxes(ShownBox& seen) {
  return ModalWatch<QMessageBox>([&seen](QMessageBox* box) {
    seen = {box->text(),           box->windowTitle(), box->icon(), box->standardButtons(),
            box->windowModality(), box->textFormat()};
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
}

}  // namespace linejoin::test
