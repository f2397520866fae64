#pragma once

// Pictures with telling pixels and the JPEG files the window loads them from.

#include <QFile>
#include <QString>

#include "file_io.h"
#include "picture.h"
#include "picture_codecs.h"

namespace unveil::testing {

// Pixels that differ from place to place, so that a picture shown shifted,
// scaled wrongly or from the wrong slot shows.
inline Picture gradientPicture(int width, int height, int seed = 0) {
  Picture picture = Picture::directColour(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.writePixel(x, y, packColor((x + seed) % 256, (y * 3) % 256, (x + y) % 256));
    }
  }
  return picture;
}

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
