#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setApplicationVersion(QStringLiteral("1.0.0.0"));
  QWidget window;
  window.setWindowTitle(QString::fromUtf8(
      "加法型・乗法型色変換の逆演算（リニアRGB版）　BMP画像用　Tevrandel 2015/2/6,11,13"));
  window.resize(1667, 953);
  window.show();
  return application.exec();
}
