#pragma once

// The key sheet: the window's command table (window_commands.h) over the
// middle of the window, each key or gesture beside its help, the keys first
// and then the mouse. F1 shows and hides it, Escape hides it. It takes no
// focus and holds nothing up: the window goes on working beneath it. Where
// the window is too small for it, its rows scroll.

#include <QFrame>

class QScrollArea;

namespace unveil {

class KeySheet : public QFrame {
  Q_OBJECT

 public:
  explicit KeySheet(QWidget* window);

  void toggle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sized to its rows, at most the window's size, and centred in it.
  void place();

  QScrollArea* rows_;
};

}  // namespace unveil
