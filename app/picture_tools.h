#pragma once

// The window's tools for finding the points on a real photograph, on top of
// its buttons:
//
//   the readout      the picture pixel under the pointer and its R, G, B
//                    (and the loaded picture's while the left button holds it)
//   right drag       an area of the picture, then a menu that writes its mean
//                    or its extremes into a panel's points (area_pick_menu.h)
//   after a press    the share of the result's pixels at 0 and at 255 per
//                    channel and the doubts about its estimate, in the
//                    window's note (window_note.h)
//   after an action  a note when the history had to forget steps that
//                    could be undone (history_notice.h)
//   Alt (held)       the pixels at 0 or 255 marked over the picture
//   Ctrl+H           the histogram of the displayed picture, with the points
//                    the fields of the panel last used or typed into hold
//
// The overlays show in the corners of the visible picture (picture_overlays.h).

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "actions.h"
#include "area_pick_menu.h"
#include "estimate_doubts.h"
#include "history_notice.h"
#include "recipe.h"

class QScrollArea;
class QWidget;

namespace unveil {

class HeldKey;
class PictureOverlays;
class PictureView;
class WindowNote;

class PictureTools : public QObject, public HistoryNotice {
  Q_OBJECT

 public:
  // Runs a step as the window runs its actions (recorded for undo and in
  // the recipe).
  using StepRunner = std::function<void(const RecipeStep& step)>;

  // The tools of `window`, whose pictures and fields they read; an area
  // pick runs through `runStep`, as the buttons' actions do. A press's
  // findings go into `note`.
  PictureTools(QWidget* window, QScrollArea* scrollArea, PictureView* view,
               const PictureSlots& pictures, const TextFields& fields, WindowNote* note,
               StepRunner runStep);

  const PictureOverlays& overlays() const { return *overlays_; }
  // The area menu last opened, while it is open.
  QMenu* areaMenu() const { return areaMenu_.data(); }

  // Before every action: the note of the last one goes.
  void actionStarting();
  // After every action: the histogram follows the picture and the points of
  // `panel` (null: the panel last used).
  void actionEnded(const InversionPanel* panel);
  // After a press that succeeded: its clipping shares and the doubts about
  // its estimate.
  void pressEnded(const PressFacts& press);
  // The history forgot steps during the action: said in the note.
  void stepsForgotten(std::size_t steps) override;

  // A field's text changed: the histogram marks the points the fields hold
  // now, of the panel the field belongs to.
  void fieldChanged(Field field);

  void toggleHistogram();
  void pickArea(const PictureArea& area, QPoint globalPosition);

 private:
  void showReadout(QPoint pixel);
  void refreshHistogram();
  const ChannelHistograms& shownHistograms();
  void pick(const PictureArea& area, AreaPick pick);
  // The panel's point rows as a press reads them (every form the fields
  // accept), when both hold three values 0 … 255.
  std::optional<FoundPoints> pointsOf(const InversionPanel& panel) const;

  PictureView* view_;
  const PictureSlots& pictures_;
  const TextFields& fields_;
  WindowNote* note_;
  StepRunner runStep_;
  PictureOverlays* overlays_;
  HeldKey* clippingKey_;
  QPointer<QMenu> areaMenu_;
  const InversionPanel* lastPanel_ = &kAdditivePanel;
  // The note of the steps the history forgot during this action.
  QString forgottenNote_;
  // Between actionStarting and actionEnded.
  bool inAction_ = false;
  // Of the displayed picture, since the last action started.
  std::optional<ChannelHistograms> shownHistograms_;
};

// "x 12　y 34\nR 200　G 180　B 90", with a third line "変換前 R … G … B …"
// when the loaded picture's values are given.
QString readoutText(QPoint pixel, Channels displayed, std::optional<Channels> loaded);

}  // namespace unveil
