#pragma once

#include <QColor>
#include <QWidget>

namespace unveil {

// A filled rectangle with a one-pixel black outline; the engine sets its fill.
class SwatchWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SwatchWidget(QWidget* parent = nullptr);

  QColor fillColor() const { return fillColor_; }
  void setFillColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fillColor_ = Qt::white;
};

}  // namespace unveil
