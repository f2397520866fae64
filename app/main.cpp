#include <QApplication>

#include "extended.h"
#include "main_window.h"
#include "unveil_version.h"

int main(int argc, char* argv[]) {
  unveil::establishNumericEnvironment();
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QString::fromUtf8(unveil::unveilVersion));
  unveil::TForm1 form1;
  form1.show();
  return QApplication::exec();
}
