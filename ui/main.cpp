// The window program: sets up the application object, shows the form and runs the event loop.
#include <csignal>

#include "ui/tapplication.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  // An empty output box writes standard output; when nobody reads it, the write must fail into
  // the error box instead of SIGPIPE ending the window.
  std::signal(SIGPIPE, SIG_IGN);

  linejoin::TApplication application(argc, argv);
  linejoin::TForm1 Form1;
  Form1.show();
  application.exec();
  return 0;
}
