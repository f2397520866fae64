#pragma once

// The window's note: a few lines in the free space of the left column,
// below its lowest control, that say what the last action found or did
// (note_texts.h). It lies beside the picture, never over it, and goes with
// the next action; empty, it is hidden, so the window starts as it always
// has.

#include <QLabel>
#include <QStringList>
#include <functional>

namespace unveil {

class WindowNote : public QLabel {
  Q_OBJECT

 public:
  // On `canvas`, `width` pixels wide from `topLeft`; `resized` is called
  // after the note has shown, hidden or changed its height.
  WindowNote(QWidget* canvas, QPoint topLeft, int width, std::function<void()> resized);

  // One line each; nothing hides the note.
  void say(const QStringList& lines);
  void clear() { say({}); }

 private:
  std::function<void()> resized_;
};

}  // namespace unveil
