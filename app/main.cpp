#include <QApplication>

#include "extended.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
  unveil::establishNumericEnvironment();
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
  unveil::TForm1 form1;
  form1.show();
  return QApplication::exec();
}
