#pragma once

// Form1, the one window of the program. Each click handler carries one whole
// action from its first step to its last; a failure ends the action and is
// shown in the error box, and nothing the action wrote before is undone.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "field_reading.h"
#include "picture_metadata.h"
#include "picture_slots.h"
#include "recipe.h"
#include "user_dialogs.h"
#include "widget_access.h"
#include "window_document.h"

class QButtonGroup;
class QScrollArea;

namespace unveil {

struct Inversion;
struct InversionPanel;
class PictureAreaPin;
class PictureTools;
class PictureView;
class PictureZoomControl;
class WindowNote;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Without dialogs the window uses Qt's standard ones.
  explicit TForm1(std::unique_ptr<UserDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  const PictureSlots& pictures() const { return document_->pictures(); }
  const WindowDocument& document() const { return *document_; }

  // Loads the file at `path` as Button2Click loads the file chosen in its
  // dialog (caption, slots, error box); for a dropped file or the one named
  // on the command line.
  void loadPictureFile(const QString& path);

 public slots:
  void Button1Click();      // save the displayed picture as JPEG
  void Button2Click();      // load a JPEG file
  void Button3Click();      // additive white and black points from the picture
  void Button4Click();      // close
  void Button5Click();      // restore the loaded picture
  void Button6Click();      // additive inversion, measured curves
  void Button7Click();      // multiplicative inversion, measured curves
  void Button8Click();      // multiplicative white and black points from the picture
  void Button9Click();      // additive inversion, sRGB curve
  void Button10Click();     // multiplicative inversion, sRGB curve
  void RadioGroup1Click();  // enable the inversion buttons of the selected gamma mode

 protected:
  bool event(QEvent* event) override;

 private:
  void buildControls();
  void connectHandlers();
  QWidget* control(const char* name) const;
  void resizeCanvasToControls();
  // The one place that decides which inversion buttons can be pressed: the
  // pair of the gamma mode selected in RadioGroup1.
  void enableInversionButtonsOfGammaMode();

  // Keys and gestures beyond the buttons: the keys of the command table
  // (window_commands.h) and the key sheet, zoom, file drop, Tab onto the
  // checked gamma mode, the picture tools (picture_tools.h) and the finder
  // buttons' menus (finder_menu.h).
  void installGestures();

  void loadPicture();
  void loadPictureFrom(const QString& path);
  void savePicture();

  // The one place where a failure that ends an action is caught and shown.
  void runAction(const std::function<void()>& action);
  // An action that changes the picture or a panel's points (`panel`, or
  // null): the picture tools' notes and histogram follow it.
  void runPictureAction(const std::function<void()>& action, const InversionPanel* panel);
  // An action that is a step of the recipe (a finder, a restore, an area
  // pick; a press): run by the document, which records it for undo and, once
  // it succeeds, in the recipe.
  void runStep(const RecipeStep& step);
  void runFinder(bool additive, FinderMeasure measure);
  void runPress(const Inversion& inversion, CurveKind curve);
  // Ctrl+Shift+C and Ctrl+E; each says in the note what it did, and a
  // recipe without steps is neither copied nor saved.
  void copyRecipeCommandLine();
  void saveRecipe();
  // Ctrl+Z (back) and Ctrl+Shift+Z / Ctrl+Y (forward); at either end of
  // the history the note says so.
  void stepThroughHistory(bool back);
  // The note under the controls of the left column.
  void placeNote();

  std::unique_ptr<UserDialogs> dialogs_;
  QScrollArea* scrollArea_ = nullptr;
  QWidget* canvas_ = nullptr;
  // In the order of the control table.
  std::vector<QWidget*> controls_;
  QButtonGroup* radioGroup1Items_ = nullptr;
  PictureView* image1_ = nullptr;
  PictureZoomControl* zoom_ = nullptr;
  PictureTools* tools_ = nullptr;
  WindowNote* note_ = nullptr;
  PictureAreaPin* pin_ = nullptr;
  std::unique_ptr<LineEditFields> fields_;
  std::unique_ptr<SwatchWidgets> swatches_;
  QString lastOpenedName_;
  QString lastSavedName_;
  // Of the file last loaded: its name, from which the recipe's is made, its
  // folder, where the dialogs open, and its metadata, which a save keeps
  // (none for the sample picture).
  QString loadedPath_;
  QString loadedFolder_;
  PictureMetadata loadedMetadata_;
  // The pictures, the history and the recipe, over fields_ and swatches_.
  std::unique_ptr<WindowDocument> document_;
  QString lastRecipeName_;
  // The outer size the window opens at: its own, or the screen's available
  // area where that is smaller.
  QSize openingSize_;
  bool outerSizeSettled_ = false;
};

}  // namespace unveil
