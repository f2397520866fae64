/*
 * Derives a title from a program path: "dir/MyTool.x.exe" gives "Mytool", and ".exe" gives an
 * empty title.
 */
#include "error_box.h"

#include <QFileInfo>

namespace unveil {

QString errorBoxTitle(const QString& programFilePath) {
  const QString fileName = QFileInfo(programFilePath).fileName();
  const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
  if (stem.isEmpty()) return stem;
  return stem.left(1) + stem.mid(1).toLower();
}

}  // namespace unveil
