#pragma once

// A widget's tooltip shown only when asked for: after the pointer has
// rested on it for a while (kRest), not at Qt's usual short pause, so that
// it does not pop over the picture whenever the pointer stops on it. It
// shows at the top-left corner of the widget's visible part, away from the
// readout in the bottom-left one, and goes at the next move of the pointer.

#include <QObject>
#include <QTimer>

class QWidget;

namespace unveil {

class RestingTip : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRest = 2000;  // milliseconds

  explicit RestingTip(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show();

  QWidget* widget_;
  QTimer rest_;
};

}  // namespace unveil
