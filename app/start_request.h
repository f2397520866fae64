#pragma once

// What `unveil` was asked to do by its command line:
//
//   unveil            open the window as always
//   unveil FILE       open it with FILE loaded as the load button loads it
//   unveil --help     print the help text (windowHelpText) and end
//   unveil --version  print the version and end
//
// Anything else is a usage error: a message on standard error, status 2.
// It is read before any window system is needed, so the printing requests
// work where there is no display.

#include <QString>
#include <QStringList>

namespace unveil {

struct StartRequest {
  enum class Kind { OpenWindow, PrintHelp, PrintVersion, UsageError };
  Kind kind = Kind::OpenWindow;
  // OpenWindow: the file to load, as a full path; empty for none.
  QString file;
  // UsageError: what was wrong, for the message.
  QString problem;
};

// `arguments` without the program's name. A relative FILE is taken from
// `currentFolder`, so the caption shows a full path as the dialog would.
StartRequest readStartRequest(const QStringList& arguments, const QString& currentFolder);

// The usage and options, then every key and gesture of the command table
// (window_commands.h).
QString windowHelpText();
// The message for a usage error, ending in a newline.
QString usageErrorText(const StartRequest& request);

}  // namespace unveil
