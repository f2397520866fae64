#include "picture_tools.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>

#include "held_key.h"
#include "histogram_widget.h"
#include "multiplicative_inversion.h"
#include "picture_overlays.h"
#include "picture_view.h"

namespace unveil {
namespace {

ChannelHistograms histogramsOf(const Picture& picture) {
  ChannelHistograms histograms;
  histograms.include(BandView{picture.layout(), picture.row(0), picture.width(), picture.height()});
  return histograms;
}

QString percent(std::int64_t count, std::int64_t whole) {
  return QString::number(100.0 * static_cast<double>(count) / static_cast<double>(whole), 'f', 2);
}

}  // namespace

QString readoutText(QPoint pixel, Channels displayed, std::optional<Channels> loaded) {
  QString text = QString::fromUtf8("x %1　y %2\nR %3　G %4　B %5")
                     .arg(pixel.x())
                     .arg(pixel.y())
                     .arg(displayed.R)
                     .arg(displayed.G)
                     .arg(displayed.B);
  if (loaded) {
    text +=
        QString::fromUtf8("\n変換前 R %1　G %2　B %3").arg(loaded->R).arg(loaded->G).arg(loaded->B);
  }
  return text;
}

QString clippingSharesText(const ChannelHistograms& histograms) {
  const std::int64_t pixels = histograms.pixelCount();
  QString text;
  for (const std::int32_t value : {0, 255}) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QString::fromUtf8("値 %1 の画素　R %2 %　G %3 %　B %4 %")
                .arg(value)
                .arg(percent(histograms.count(0, value), pixels))
                .arg(percent(histograms.count(1, value), pixels))
                .arg(percent(histograms.count(2, value), pixels));
  }
  return text;
}

PictureTools::PictureTools(QWidget* window, QScrollArea* scrollArea, PictureView* view,
                           const PictureSlots& pictures, const TextFields& fields,
                           StepRunner runStep)
    : QObject(window),
      view_(view),
      pictures_(pictures),
      fields_(fields),
      runStep_(std::move(runStep)),
      overlays_(new PictureOverlays(scrollArea, view)) {
  connect(view, &PictureView::pointerOverPixel, this, &PictureTools::showReadout);
  connect(view, &PictureView::pointerLeftPicture, overlays_, &PictureOverlays::hideReadout);
  connect(view, &PictureView::areaPicked, this, &PictureTools::pickArea);
  clippingKey_ =
      new HeldKey(window, Qt::Key_Alt, [view](bool held) { view->setClippingShown(held); });
}

void PictureTools::showReadout(QPoint pixel) {
  const Channels displayed =
      splitColor(pictures_.picture(Slot::Image1).readPixel(pixel.x(), pixel.y()));
  std::optional<Channels> loaded;
  if (view_->showsLoadedPicture()) {
    const Picture& picture = pictures_.picture(Slot::Image2);
    if (pixel.x() < picture.width() && pixel.y() < picture.height())
      loaded = splitColor(picture.readPixel(pixel.x(), pixel.y()));
  }
  overlays_->showReadout(readoutText(pixel, displayed, loaded));
}

void PictureTools::actionStarting() {
  inAction_ = true;
  shownHistograms_.reset();
  forgottenNote_.clear();
  overlays_->setNote({});
}

// Counted once per action: after a press the note and the histogram both
// read them.
const ChannelHistograms& PictureTools::shownHistograms() {
  if (!shownHistograms_) shownHistograms_ = histogramsOf(pictures_.picture(Slot::Image1));
  return *shownHistograms_;
}

void PictureTools::actionEnded(const InversionPanel* panel) {
  inAction_ = false;
  if (panel != nullptr) lastPanel_ = panel;
  if (overlays_->histogram()->isVisible()) refreshHistogram();
}

void PictureTools::pressEnded(std::int64_t transparency) {
  QString note = clippingSharesText(shownHistograms());
  if (removesNothing(transparency)) {
    note +=
        QString::fromUtf8(
            "\n透明度が %1 % で、この変換では何も除かれませんでした。"
            "白と黒の点が値の両端にあるためです。画像を右ドラッグして白と黒の範囲を選ぶか、"
            "「白と黒に相当する色を自動で求める」を右クリックして端を除く求め方を選んでください。")
            .arg(transparency);
  }
  if (!forgottenNote_.isEmpty()) note += QLatin1Char('\n') + forgottenNote_;
  overlays_->setNote(note);
}

void PictureTools::stepsForgotten(std::size_t steps) {
  forgottenNote_ = QString::fromStdString(forgottenStepsText(steps));
  overlays_->setNote(forgottenNote_);
}

void PictureTools::toggleHistogram() {
  HistogramWidget* histogram = overlays_->histogram();
  if (histogram->isVisible()) {
    histogram->hide();
    return;
  }
  refreshHistogram();
  overlays_->place();
  histogram->show();
  histogram->raise();
}

void PictureTools::refreshHistogram() {
  overlays_->histogram()->setHistograms(shownHistograms(), pointsOf(*lastPanel_));
}

std::optional<FoundPoints> PictureTools::pointsOf(const InversionPanel& panel) const {
  FoundPoints points;
  try {
    points.white = parseIntegerRow(textsOf(fields_, panel.white));
    points.black = parseIntegerRow(textsOf(fields_, panel.black));
  } catch (const std::exception&) {
    // A text the press would refuse marks nothing.
    return std::nullopt;
  }
  for (const auto* row : {&points.white, &points.black})
    for (const std::int32_t value : *row)
      if (value < 0 || value > kChannelMaximum) return std::nullopt;
  return points;
}

void PictureTools::fieldChanged(Field field) {
  // An action's own writes are shown when it ends.
  if (inAction_) return;
  for (const InversionPanel* panel : {&kAdditivePanel, &kMultiplicativePanel})
    for (const FieldRow* row : {&panel->white, &panel->black})
      if (std::find(row->begin(), row->end(), field) != row->end()) {
        lastPanel_ = panel;
        if (overlays_->histogram()->isVisible()) refreshHistogram();
      }
}

void PictureTools::pickArea(const PictureArea& area, QPoint globalPosition) {
  if (area.empty()) return;
  const std::array<std::int32_t, 3> mean =
      measureArea(pictures_.picture(Slot::Image1), area).mean();
  areaMenu_ = openAreaPickMenu(view_, area, mean, globalPosition,
                               [this, area](AreaPick chosen) { pick(area, chosen); });
  // Queued: the menu also goes when the view it belongs to is destroyed,
  // which must not be called then; a queued call to tools destroyed with it
  // is dropped.
  connect(
      areaMenu_, &QObject::destroyed, this, [this] { view_->clearPickedArea(); },
      Qt::QueuedConnection);
}

void PictureTools::pick(const PictureArea& area, AreaPick chosen) {
  RecipeStep step;
  step.action = RecipeAction::Pick;
  step.area = area;
  step.additive = chosen == AreaPick::AdditiveWhite || chosen == AreaPick::AdditiveBlack ||
                  chosen == AreaPick::AdditiveExtremes;
  const bool white = chosen == AreaPick::AdditiveWhite || chosen == AreaPick::MultiplicativeWhite;
  const bool black = chosen == AreaPick::AdditiveBlack || chosen == AreaPick::MultiplicativeBlack;
  step.use = white ? AreaUse::WhiteMean : black ? AreaUse::BlackMean : AreaUse::Extremes;
  runStep_(step);
}

}  // namespace unveil
