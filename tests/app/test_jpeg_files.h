#pragma once

// The JPEG files the window loads pictures from (test_pictures.h makes
// pictures with telling pixels).

#include <QFile>
#include <QString>

#include "file_io.h"
#include "picture.h"
#include "picture_codecs.h"
#include "test_pictures.h"

namespace unveil::testing {

// Writes the picture as the window saves it and returns the path.
inline QString writeJpegFile(const QString& path, const Picture& picture) {
  replaceFile(QFile::encodeName(path).toStdString(), encodeJpeg(picture));
  return path;
}

// The picture the window shows after loading `path`.
inline Picture readJpegFile(const QString& path) {
  return readPictureFile(QFile::encodeName(path).toStdString());
}

}  // namespace unveil::testing
