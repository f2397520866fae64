/*
 * Ties the picture view's signals, a held key and the window's reports of its actions to the
 * overlays, the area menu and the note. Histograms of Image1 are counted on first use and kept
 * until actionStarting drops them, so nothing may ask for them between that call and the moment
 * the action has written its picture. A picked area goes the other way: pickArea opens a menu, and
 * pick turns the choice into a recipe step that the window's runner carries out.
 */
#include "picture_tools.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>

#include "held_key.h"
#include "histogram_widget.h"
#include "note_texts.h"
#include "picture_overlays.h"
#include "picture_view.h"
#include "resting_tip.h"
#include "window_note.h"

namespace unveil {
namespace {

ChannelHistograms histogramsOf(const Picture& picture) {
  ChannelHistograms histograms;
  // One band from row 0 with the full height, so a single call counts the whole picture.
  histograms.include(BandView{picture.layout(), picture.row(0), picture.width(), picture.height()});
  return histograms;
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

// The pictures and fields are held by reference, the view and the note by plain pointer, so all
// four must exist whenever a tool runs.
PictureTools::PictureTools(QWidget* window, QScrollArea* scrollArea, PictureView* view,
                           const PictureSlots& pictures, const TextFields& fields, WindowNote* note,
                           StepRunner runStep)
    : QObject(window),
      view_(view),
      pictures_(pictures),
      fields_(fields),
      note_(note),
      runStep_(std::move(runStep)),
      overlays_(new PictureOverlays(scrollArea, view)) {
  connect(view, &PictureView::pointerOverPixel, this, &PictureTools::showReadout);
  connect(view, &PictureView::pointerLeftPicture, overlays_, &PictureOverlays::hideReadout);
  connect(view, &PictureView::areaPicked, this, &PictureTools::pickArea);
  new RestingTip(view);
  clippingKey_ =
      new HeldKey(window, Qt::Key_Alt, [view](bool held) { view->setClippingShown(held); });
}

void PictureTools::showReadout(QPoint pixel) {
  const Channels displayed =
      splitColor(pictures_.picture(Slot::Image1).readPixel(pixel.x(), pixel.y()));
  std::optional<Channels> loaded;
  if (view_->showsLoadedPicture()) {
    const Picture& picture = pictures_.picture(Slot::Image2);
    // The two pictures can differ in size. A pixel outside the loaded one leaves `loaded` empty,
    // and the readout then has no third line.
    if (pixel.x() < picture.width() && pixel.y() < picture.height())
      loaded = splitColor(picture.readPixel(pixel.x(), pixel.y()));
  }
  overlays_->showReadout(readoutText(pixel, displayed, loaded));
}

void PictureTools::actionStarting() {
  inAction_ = true;
  shownHistograms_.reset();
  // Otherwise the next press would repeat a notice that belongs to an earlier action.
  forgottenNote_.clear();
  note_->clear();
}

// Counted once per action: after a press the note and the histogram both
// read them.
const ChannelHistograms& PictureTools::shownHistograms() {
  if (!shownHistograms_) shownHistograms_ = histogramsOf(pictures_.picture(Slot::Image1));
  return *shownHistograms_;
}

void PictureTools::actionEnded(const InversionPanel* panel) {
  inAction_ = false;
  // Null keeps the earlier panel, so lastPanel_ is never null and refreshHistogram can dereference
  // it.
  if (panel != nullptr) lastPanel_ = panel;
  // A hidden histogram is left out of date, since toggleHistogram refreshes it before showing it.
  if (overlays_->histogram()->isVisible()) refreshHistogram();
}

void PictureTools::pressEnded(const PressFacts& press) {
  QStringList lines = clippingSharesText(shownHistograms()).split(QLatin1Char('\n'));
  lines += doubtLines(press);
  if (!forgottenNote_.isEmpty()) lines += forgottenNote_;
  note_->say(lines);
}

void PictureTools::stepsForgotten(std::size_t steps) {
  // Kept as well as said, so that a pressEnded later in the same action can add it after its own
  // lines.
  forgottenNote_ = QString::fromStdString(forgottenStepsText(steps));
  note_->say({forgottenNote_});
}

void PictureTools::toggleHistogram() {
  HistogramWidget* histogram = overlays_->histogram();
  if (histogram->isVisible()) {
    histogram->hide();
    return;
  }
  refreshHistogram();
  // Done while the histogram is still hidden, because the visible part of the picture decides its
  // place and the room it gets.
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
  // A number can parse and still be no channel value: a single -1 in either row drops both rows,
  // so the histogram gets either all the points or none.
  for (const auto* row : {&points.white, &points.black})
    for (const std::int32_t value : *row)
      if (value < 0 || value > kChannelMaximum) return std::nullopt;
  return points;
}

void PictureTools::fieldChanged(Field field) {
  // An action's own writes are shown when it ends.
  if (inAction_) return;
  // Only the white and black rows of the two panels count. A field in none of them leaves the
  // panel and the histogram as they are.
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
  // The handler copies the area, because the choice can come after this call has returned and the
  // reference has ended.
  areaMenu_ = openAreaPickMenu(view_, area, mean, globalPosition,
                               [this, area](AreaPick chosen) { pick(area, chosen); });
  // Queued: the menu also goes when the view it belongs to is destroyed,
  // which must not be called then; a queued call to tools destroyed with it
  // is dropped.
  connect(
      areaMenu_, &QObject::destroyed, this, [this] { view_->clearPickedArea(); },
      Qt::QueuedConnection);
}

// Splits the choice into the panel and the use of the area. MultiplicativeBlack gives additive =
// false with BlackMean; AdditiveExtremes gives additive = true and, being neither white nor black,
// falls through to Extremes.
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
