/*
 * Shows or hides a label sized to its text and reports each update through the callback, which
 * must be callable because say() invokes it untested.
 */
#include "window_note.h"

namespace unveil {

WindowNote::WindowNote(QWidget* canvas, QPoint topLeft, int width, std::function<void()> resized)
    : QLabel(canvas), resized_(std::move(resized)) {
  setObjectName(QStringLiteral("WindowNote"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  move(topLeft);
  setFixedWidth(width);
  hide();
}

void WindowNote::say(const QStringList& lines) {
  // Clearing a note that is already hidden changes nothing, so the callback is spared.
  if (lines.isEmpty() && isHidden()) return;
  setText(lines.join(QLatin1Char('\n')));
  // The height depends on the wrapped text at the fixed width, so the text must be set first.
  setFixedHeight(lines.isEmpty() ? 0 : heightForWidth(width()));
  setVisible(!lines.isEmpty());
  // Comes last, so the callback sees the final height and visibility.
  resized_();
}

}  // namespace unveil
