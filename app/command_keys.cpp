/*
 * Walks the command table and gives each non-empty key of an entry that has a command its own
 * QShortcut, which calls the shared callback with that command.
 */
#include "command_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QWidget>

namespace unveil {

void installCommandKeys(QWidget* window, const std::function<void(KeyCommand)>& run) {
  for (const WindowCommand& entry : windowCommands()) {
    if (!entry.command) continue;
    for (const std::string_view key : entry.keys) {
      if (key.empty()) continue;
      const QKeySequence sequence = QKeySequence::fromString(
          QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())),
          QKeySequence::PortableText);
      // The window owns the shortcut, and the connection keeps its own copy of the callback.
      QObject::connect(new QShortcut(sequence, window), &QShortcut::activated, window,
                       [run, command = *entry.command] { run(command); });
    }
  }
}

}  // namespace unveil
