/*
 * Turns the command line into one StartRequest and supplies the texts for the help and usage-error
 * outcomes. Parsing is a single pass that returns early on a printing option or an unknown one;
 * otherwise the collected file names are counted and the one allowed is made absolute. Nothing is
 * printed or opened here, and the file is not checked for existence.
 */
#include "start_request.h"

#include <QDir>

#include "window_commands.h"

namespace unveil {

StartRequest readStartRequest(const QStringList& arguments, const QString& currentFolder) {
  StartRequest request;
  QStringList files;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    // A lone "-" is taken as a file name, and after "--" so is everything else, which lets "--
    // -x.jpg" name a file starting with a dash.
    if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
      files.append(argument);
    } else if (argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
      // The first deciding option wins: "a.jpg b.jpg --help" prints the help, since files are
      // counted only after the loop, but "--bad --help" is a usage error.
      return StartRequest{StartRequest::Kind::PrintHelp, {}, {}};
    } else if (argument == QLatin1String("--version")) {
      return StartRequest{StartRequest::Kind::PrintVersion, {}, {}};
    } else {
      return StartRequest{
          StartRequest::Kind::UsageError, {}, QStringLiteral("unknown option '%1'").arg(argument)};
    }
  }
  if (files.size() > 1) {
    return StartRequest{StartRequest::Kind::UsageError,
                        {},
                        QStringLiteral("one FILE at most, %1 given").arg(files.size())};
  }
  if (!files.isEmpty()) {
    // An absolute name ignores currentFolder; "../a.jpg" from "/home/pics" becomes "/home/a.jpg".
    request.file = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(files.first()));
  }
  return request;
}

QString windowHelpText() {
  return QStringLiteral(
             "Usage: unveil [FILE]\n"
             "Opens the unveil window. With FILE, the window starts with that JPEG file\n"
             "loaded, as its load button would load it.\n"
             "\n"
             "Options:\n"
             "  -h, --help     show this text and exit\n"
             "  --version      show the version and exit\n"
             "\n") +
         QString::fromStdString(keyHelpText());
}

QString usageErrorText(const StartRequest& request) {
  return QStringLiteral("unveil: %1\nUsage: unveil [FILE]\nRun 'unveil --help' for the options.\n")
      .arg(request.problem);
}

}  // namespace unveil
