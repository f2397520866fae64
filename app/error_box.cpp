#include "error_box.h"

#include <QFileInfo>

namespace unveil {

QString errorBoxText(const QString& message) {
  if (message.isEmpty()) return message;
  // A code point, not a UTF-16 unit, decides; a trailing surrogate pair is
  // one character.
  const QList<uint> codePoints = message.toUcs4();
  if (codePoints.last() > U'.') return message + QLatin1Char('.');
  return message;
}

QString errorBoxTitle(const QString& programFilePath) {
  const QString fileName = QFileInfo(programFilePath).fileName();
  const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
  if (stem.isEmpty()) return stem;
  return stem.left(1) + stem.mid(1).toLower();
}

}  // namespace unveil
