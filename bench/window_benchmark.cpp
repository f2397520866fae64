// The window with a camera-sized photo: loading a 24-megapixel JPEG and one
// additive inversion, each timed from the click until the window has
// repainted, on Qt's offscreen platform.
//
//   window_benchmarks FILE.jpg

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "main_window.h"
#include "user_dialogs.h"

namespace {

// Answers the open dialog with the benchmark's file.
class ScriptedDialogs : public unveil::UserDialogs {
 public:
  explicit ScriptedDialogs(QString path) : path_(std::move(path)) {}
  std::optional<QString> chooseFileToOpen(const QString&) override { return path_; }
  std::optional<QString> chooseFileToSave(const QString&) override { return std::nullopt; }
  void showError(const QString&, const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
  }

 private:
  QString path_;
};

template <typename Click>
double millisecondsUntilRepainted(QWidget& window, Click click) {
  QElapsedTimer timer;
  timer.start();
  click();
  window.repaint();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_benchmarks FILE.jpg\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  unveil::TForm1 window(std::make_unique<ScriptedDialogs>(QString::fromLocal8Bit(argv[1])));
  window.show();
  QApplication::processEvents();

  const double load = millisecondsUntilRepainted(window, [&] { window.Button2Click(); });
  const double invert = millisecondsUntilRepainted(window, [&] { window.Button9Click(); });
  const auto& picture = window.pictures().picture(unveil::Slot::Image1);
  std::printf("window, %d x %d: load %.0f ms, additive sRGB inversion %.0f ms (click to repaint)\n",
              picture.width(), picture.height(), load, invert);
  return 0;
}
