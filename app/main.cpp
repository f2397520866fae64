/*
 * Reads the arguments before any Qt application object exists, because the request decides which
 * kind to build. Requests that only print get a QCoreApplication and return their exit code at
 * once. Otherwise the window is shown, a file named in the request is passed on for loading, and
 * the event loop runs.
 */
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

#include "extended.h"
#include "main_window.h"
#include "qt_translations.h"
#include "start_file.h"
#include "start_request.h"
#include "unveil_version.h"

namespace {

// The answers that need no window, printed without a window system.
int answerOnTerminal(const unveil::StartRequest& request) {
  using Kind = unveil::StartRequest::Kind;
  if (request.kind == Kind::UsageError) {
    std::fputs(unveil::usageErrorText(request).toLocal8Bit().constData(), stderr);
    return 2;
  }
  const QString text = request.kind == Kind::PrintHelp
                           ? unveil::windowHelpText()
                           : QCoreApplication::applicationVersion() + QLatin1Char('\n');
  std::fputs(text.toLocal8Bit().constData(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  unveil::establishNumericEnvironment();
  QStringList arguments;
  for (int index = 1; index < argc; ++index) arguments.append(QString::fromLocal8Bit(argv[index]));
  const unveil::StartRequest request = unveil::readStartRequest(arguments, QDir::currentPath());
  const bool opensWindow = request.kind == unveil::StartRequest::Kind::OpenWindow;
  const std::unique_ptr<QCoreApplication> application =
      opensWindow ? std::make_unique<QApplication>(argc, argv)
                  : std::make_unique<QCoreApplication>(argc, argv);
  // Set before answerOnTerminal, which reads the version back from the application.
  QApplication::setApplicationVersion(QString::fromUtf8(unveil::unveilVersion));
  if (!opensWindow) return answerOnTerminal(request);
  unveil::installQtTranslations();
  // Declared after the application object, so it is destroyed first; widgets must not outlive
  // their QApplication.
  unveil::TForm1 form1;
  form1.show();
  if (!request.file.isEmpty()) unveil::loadOnceShown(form1, request.file);
  return QApplication::exec();
}
