// The window with a camera-sized photo, on Qt's offscreen platform: loading a
// 24-megapixel JPEG, one additive inversion, and a repaint of the whole
// window, each timed from the click until the window has repainted, at
// actual size and fitted into the window (Ctrl+0), where every change of the
// picture is reduced for display once. Also the hold that shows the loaded
// picture, and the area picker: from the release of a right-button drag over
// a quarter of the picture (and of a right click) until its menu has shown.
// Then twenty presses, each with other points: the memory the process
// holds and the bytes the history counts, every step still undoable, and
// the time of each undo against a press's, back to the loaded picture.
// Each figure is the best of a few runs, and the ratios compare the
// two modes within this one run.
//
//   window_benchmarks FILE.jpg

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

#include "main_window.h"
#include "user_dialogs.h"
#include "window_document.h"

namespace {

constexpr int runs = 3;

// Answers the open dialog with the benchmark's file.
class ScriptedDialogs : public unveil::UserDialogs {
 public:
  explicit ScriptedDialogs(QString path) : path_(std::move(path)) {}
  std::optional<QString> chooseFileToOpen(const QString&, const QString&) override { return path_; }
  std::optional<QString> chooseFileToSave(const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> chooseFileToSaveAs(const QString&, const SaveDialogLook&) override {
    return std::nullopt;
  }
  bool ask(const QString&, const QString&) override { return false; }
  void showError(const QString&, const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
  }

 private:
  QString path_;
};

double millisecondsUntilRepainted(QWidget& window, const std::function<void()>& click) {
  QElapsedTimer timer;
  timer.start();
  click();
  window.repaint();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double bestOf(QWidget& window, const std::function<void()>& click) {
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < runs; ++run) {
    best = std::min(best, millisecondsUntilRepainted(window, click));
  }
  return best;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// From the release of a right-button drag from `from` to `to` (view points)
// until the area menu has shown; the menu is then closed.
double millisecondsUntilAreaMenu(QWidget& window, QWidget* view, QPointF from, QPointF to) {
  sendMouse(view, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
  if (from != to) sendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
  QElapsedTimer timer;
  timer.start();
  sendMouse(view, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
  auto* menu = window.findChild<QMenu*>(QStringLiteral("AreaPickMenu"));
  while (menu == nullptr || !menu->isVisible()) {
    QApplication::processEvents();
    menu = window.findChild<QMenu*>(QStringLiteral("AreaPickMenu"));
  }
  menu->repaint();
  const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  menu->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return elapsed;
}

struct Figures {
  double load;
  double press;
  double repaint;
};

Figures measure(unveil::TForm1& window) {
  Figures figures{};
  figures.load = bestOf(window, [&] { window.Button2Click(); });
  figures.press = bestOf(window, [&] { window.Button9Click(); });
  figures.repaint = bestOf(window, [] {});
  return figures;
}

// The process's resident memory, from Linux's /proc.
double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096 / 1e6;
}

void setPoints(QWidget& window, int white) {
  for (const char* name : {"Edit5", "Edit6", "Edit7"}) {
    window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::number(white));
  }
}

// Twenty presses, then twenty undos, timed one by one.
void measureHistory(unveil::TForm1& window, double pressMs) {
  window.Button2Click();
  const double loadedMb = residentMegabytes();
  for (int press = 0; press < 20; ++press) {
    setPoints(window, 200 + press % 7);
    window.Button9Click();
  }
  QApplication::processEvents();
  const double pressedMb = residentMegabytes();
  const unveil::ActionHistory& history = window.document().history();
  const std::size_t steps = history.undoSteps();
  const double historyMb = static_cast<double>(history.heldBytes()) / 1e6;
  double firstUndo = 0;
  double slowestUndo = 0;
  // Ctrl+Z as a user gives it, to the active window.
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "the window is not active\n");
  for (int undo = 0; undo < 20; ++undo) {
    const double elapsed = millisecondsUntilRepainted(
        window, [&] { QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier); });
    if (undo == 0) firstUndo = elapsed;
    slowestUndo = std::max(slowestUndo, elapsed);
  }
  const auto& pictures = window.pictures();
  const bool loaded = history.undoSteps() == 0 && pictures.picture(unveil::Slot::Image1) ==
                                                      pictures.picture(unveil::Slot::Image2);
  std::printf(
      "  20 presses (fitted): %zu steps to undo, history %.0f MB, process %.0f MB "
      "(%.0f MB after the load)\n",
      steps, historyMb, pressedMb, loadedMb);
  std::printf(
      "  undo: the last press %.0f ms (%.2f of a press), the slowest %.0f ms (%.2f of a "
      "press); 20 undos reach the loaded picture: %s\n",
      firstUndo, firstUndo / pressMs, slowestUndo, slowestUndo / pressMs, loaded ? "yes" : "NO");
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
  // Points that make the inversion change every pixel.
  for (const char* name : {"Edit5", "Edit6", "Edit7"}) {
    window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("200"));
  }

  const Figures actual = measure(window);
  QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
  const Figures fitted = measure(window);
  QWidget* image1 = window.findChild<QWidget*>(QStringLiteral("Image1"));
  const double hold = bestOf(window, [&] {
    QTest::mouseRelease(image1, Qt::LeftButton);
    window.repaint();
    QTest::mousePress(image1, Qt::LeftButton);
  });
  QTest::mouseRelease(image1, Qt::LeftButton);
  const QPointF corner(image1->width() * 0.25, image1->height() * 0.25);
  const QPointF opposite(image1->width() * 0.75, image1->height() * 0.75);
  double dragMenu = std::numeric_limits<double>::infinity();
  double clickMenu = std::numeric_limits<double>::infinity();
  for (int run = 0; run < runs; ++run) {
    dragMenu = std::min(dragMenu, millisecondsUntilAreaMenu(window, image1, corner, opposite));
    clickMenu = std::min(clickMenu, millisecondsUntilAreaMenu(window, image1, corner, corner));
  }

  const auto& picture = window.pictures().picture(unveil::Slot::Image1);
  std::printf("window, %d x %d, click to repaint, best of %d:\n", picture.width(), picture.height(),
              runs);
  std::printf("  %-28s load %4.0f ms, additive sRGB press %4.0f ms, repaint %5.1f ms\n",
              "actual size:", actual.load, actual.press, actual.repaint);
  std::printf(
      "  %-28s load %4.0f ms, additive sRGB press %4.0f ms, repaint %5.1f ms\n",
      qPrintable(QStringLiteral("fitted (%1 x %2):").arg(image1->width()).arg(image1->height())),
      fitted.load, fitted.press, fitted.repaint);
  std::printf("  fitted / actual size: load %.2f, press %.2f\n", fitted.load / actual.load,
              fitted.press / actual.press);
  std::printf("  fitted, hold to show the loaded picture (release, repaint, press): %.0f ms\n",
              hold);
  std::printf(
      "  fitted, area picker, release to menu shown: drag over a quarter of the picture %.1f ms "
      "(%.2f of a press), right click %.1f ms\n",
      dragMenu, dragMenu / fitted.press, clickMenu);
  measureHistory(window, fitted.press);
  return 0;
}
