#include "main_window.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string_view>

#include "actions.h"
#include "additive_inversion.h"
#include "busy_cursor.h"
#include "checked_item_focus.h"
#include "command_keys.h"
#include "control_table.h"
#include "error_box.h"
#include "extended.h"
#include "failure_text.h"
#include "file_drop.h"
#include "file_io.h"
#include "finder_menu.h"
#include "jpeg_format.h"
#include "key_sheet.h"
#include "label_fit.h"
#include "multiplicative_inversion.h"
#include "normal_cursor_dialogs.h"
#include "note_texts.h"
#include "picture_input.h"
#include "picture_tools.h"
#include "picture_view.h"
#include "picture_zoom_control.h"
#include "qt_user_dialogs.h"
#include "recipe_dialog.h"
#include "result_output.h"
#include "sample_picture.h"
#include "window_fit.h"
#include "window_font.h"
#include "window_note.h"

namespace unveil {

namespace {

QString fromUtf8(const char* text) {
  return QString::fromUtf8(text);
}

// The file system takes names in the local 8-bit encoding.
std::string fileSystemName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The first character of the user's decimal separator, read afresh for each
// action so that a change of the regional settings applies at once.
std::string currentDecimalSeparator() {
  const QList<uint> separator = QLocale::system().decimalPoint().toUcs4();
  if (separator.isEmpty()) return ".";
  const char32_t first = separator.first();
  return QString::fromUcs4(&first, 1).toStdString();
}

QWidget* createControl(const ControlRow& entry, QWidget* canvas) {
  switch (entry.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(fromUtf8(entry.text), canvas);
      label->setFocusPolicy(Qt::NoFocus);
      return label;
    }
    case ControlKind::TextField: {
      auto* edit = new QLineEdit(fromUtf8(entry.text), canvas);
      edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // No length limit: QLineEdit's default would cut at 32767 characters.
      edit->setMaxLength(std::numeric_limits<int>::max());
      return edit;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(fromUtf8(entry.text), canvas);
      button->setFocusPolicy(Qt::StrongFocus);
      // Enter clicks the focused button, as Space does.
      button->setAutoDefault(true);
      return button;
    }
    case ControlKind::Swatch:
      return new SwatchWidget(canvas);
    case ControlKind::RadioGroup: {
      auto* group = new QGroupBox(fromUtf8(entry.text), canvas);
      auto* layout = new QVBoxLayout(group);
      for (const char* item : radioGroup1Items) layout->addWidget(new QRadioButton(fromUtf8(item)));
      return group;
    }
    case ControlKind::Picture:
      return new PictureView(canvas);
  }
  return nullptr;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<QtUserDialogs>(this);
  dialogs_ = std::make_unique<NormalCursorDialogs>(std::move(dialogs_));
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(fromUtf8(windowCaption));

  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setWidgetResizable(false);
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  scrollArea_->viewport()->setBackgroundRole(QPalette::Button);
  scrollArea_->viewport()->setAutoFillBackground(true);
  canvas_ = new QWidget;
  canvas_->setBackgroundRole(QPalette::Button);
  canvas_->setAutoFillBackground(true);
  canvas_->setFont(windowFont(windowFontPixelHeight));
  scrollArea_->setWidget(canvas_);
  setCentralWidget(scrollArea_);

  buildControls();
  connectHandlers();
  installGestures();

  document_->pictures().setDisplayListener(
      [this] { image1_->showPicture(document_->pictures().picture(Slot::Image1)); });
  image1_->showPicture(document_->pictures().picture(Slot::Image1));

  // Where the platform draws a frame, it is part of the outer size; event()
  // corrects the client size once the frame is known. A screen that cannot
  // hold the window gets a window of its available area.
  openingSize_ = openingOuterSize(QSize(windowOuterWidth, windowOuterHeight), screen());
  resize(openingSize_);
  if (openingSize_ != QSize(windowOuterWidth, windowOuterHeight))
    move(screen()->availableGeometry().topLeft());
  control("Button2")->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::buildControls() {
  std::array<QLineEdit*, kFieldCount> edits{};
  std::vector<std::pair<int, QWidget*>> tabStops;
  for (const ControlRow& entry : controlTable()) {
    QWidget* widget = createControl(entry, canvas_);
    widget->setObjectName(fromUtf8(entry.name));
    if (entry.fontPixelHeight != 0) widget->setFont(windowFont(entry.fontPixelHeight));
    int width = entry.width;
    if (entry.kind == ControlKind::Label) {
      auto* label = static_cast<QLabel*>(widget);
      label->setFont(
          fittedLabelFont(label->font(), label->text(), labelRoom(entry, controlTable())));
      width = std::max(width, label->sizeHint().width());
    }
    widget->setGeometry(entry.left, entry.top, width, entry.height);
    widget->setVisible(entry.visible);
    controls_.push_back(widget);
    if (entry.tabIndex >= 0) tabStops.emplace_back(entry.tabIndex, widget);
    if (entry.kind == ControlKind::TextField) {
      const int number = QString::fromUtf8(entry.name).mid(4).toInt();
      edits[static_cast<std::size_t>(number - 1)] = static_cast<QLineEdit*>(widget);
      // Typed over, a point is no longer the one a finder or a pick wrote.
      connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this,
              [this, number] { document_->typed(static_cast<Field>(number)); });
      connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this, [this, number] {
        if (tools_ != nullptr) tools_->fieldChanged(static_cast<Field>(number));
      });
    }
  }

  auto* group = static_cast<QGroupBox*>(control("RadioGroup1"));
  radioGroup1Items_ = new QButtonGroup(this);
  const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
  for (int index = 0; index < items.size(); ++index)
    radioGroup1Items_->addButton(items[index], index);
  radioGroup1Items_->button(radioGroup1InitialIndex)->setChecked(true);
  enableInversionButtonsOfGammaMode();

  std::sort(tabStops.begin(), tabStops.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t index = 1; index < tabStops.size(); ++index) {
    QWidget::setTabOrder(tabStops[index - 1].second, tabStops[index].second);
  }

  image1_ = static_cast<PictureView*>(control("Image1"));
  fields_ = std::make_unique<LineEditFields>(edits);
  swatches_ = std::make_unique<SwatchWidgets>(static_cast<SwatchWidget*>(control("Shape1")),
                                              static_cast<SwatchWidget*>(control("Shape2")));
  document_ = std::make_unique<WindowDocument>(samplePicture(), *fields_, *swatches_);
  resizeCanvasToControls();
}

void TForm1::connectHandlers() {
  const std::pair<const char*, void (TForm1::*)()> handlers[] = {
      {"Button1", &TForm1::Button1Click}, {"Button2", &TForm1::Button2Click},
      {"Button3", &TForm1::Button3Click}, {"Button4", &TForm1::Button4Click},
      {"Button5", &TForm1::Button5Click}, {"Button6", &TForm1::Button6Click},
      {"Button7", &TForm1::Button7Click}, {"Button8", &TForm1::Button8Click},
      {"Button9", &TForm1::Button9Click}, {"Button10", &TForm1::Button10Click},
  };
  for (const auto& [name, handler] : handlers) {
    connect(static_cast<QPushButton*>(control(name)), &QPushButton::clicked, this, handler);
  }
  connect(radioGroup1Items_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) RadioGroup1Click();
  });
}

void TForm1::installGestures() {
  zoom_ = new PictureZoomControl(this, scrollArea_, image1_, [this] { resizeCanvasToControls(); });
  // Pinned before the overlays are placed on the same scrolling.
  pin_ = new PictureAreaPin(
      scrollArea_, canvas_->findChild<QWidget*>(QStringLiteral("PictureArea")), image1_->y());
  image1_->setLoadedPictureSource(
      [this]() -> const Picture& { return document_->pictures().picture(Slot::Image2); });
  new FileDrop(this, [this](const QString& path) { loadPictureFile(path); });
  tabOntoCheckedItem(radioGroup1Items_);

  placeNote();
  tools_ = new PictureTools(this, scrollArea_, image1_, document_->pictures(), *fields_, note_,
                            [this](const RecipeStep& step) { runStep(step); });
  document_->setHistoryNotice(tools_);
  for (const auto& [button, additive] : {std::pair{"Button3", true}, std::pair{"Button8", false}}) {
    installFinderMenu(
        static_cast<QPushButton*>(control(button)),
        [this, additive = additive](FinderMeasure measure) { runFinder(additive, measure); });
  }
  auto* keySheet = new KeySheet(this);
  installCommandKeys(this, [this, keySheet](KeyCommand command) {
    switch (command) {
      case KeyCommand::Load:
        return Button2Click();
      case KeyCommand::Save:
        return Button1Click();
      case KeyCommand::Undo:
        return stepThroughHistory(true);
      case KeyCommand::Redo:
        return stepThroughHistory(false);
      case KeyCommand::SaveRecipe:
        return saveRecipe();
      case KeyCommand::CopyRecipeCommandLine:
        return copyRecipeCommandLine();
      case KeyCommand::ToggleHistogram:
        return tools_->toggleHistogram();
      case KeyCommand::FitPicture:
        return zoom_->setZoom(PictureZoom::fit());
      case KeyCommand::ActualSize:
        return zoom_->setZoom(PictureZoom::actualSize());
      case KeyCommand::ZoomIn:
        return zoom_->zoomByKey(1);
      case KeyCommand::ZoomOut:
        return zoom_->zoomByKey(-1);
      case KeyCommand::ToggleKeySheet:
        return keySheet->toggle();
    }
  });
}

// Below the lowest of the controls left of the picture, as wide as they
// reach.
void TForm1::placeNote() {
  QRect column;
  const int pictureLeft = image1_->geometry().left();
  for (QWidget* widget : controls_) {
    if (!widget->isHidden() && widget->geometry().right() < pictureLeft)
      column |= widget->geometry();
  }
  constexpr int kGap = 10;
  note_ = new WindowNote(
      canvas_, QPoint(column.left(), column.bottom() + 1 + kGap), column.width(), [this] {
        resizeCanvasToControls();
        // Where the controls scroll past a pinned picture,
        // they scroll to what the note says.
        if (note_->isVisible() && zoom_->zoom().mode() != PictureZoom::Mode::ActualSize)
          scrollArea_->ensureWidgetVisible(note_);
      });
}

QWidget* TForm1::control(const char* name) const {
  const auto table = controlTable();
  for (std::size_t index = 0; index < table.size(); ++index) {
    if (std::string_view(table[index].name) == name) return controls_[index];
  }
  return nullptr;
}

// The scroll range is the extent of the visible controls, so scroll bars
// appear exactly when the client area is smaller than that.
void TForm1::resizeCanvasToControls() {
  QRect extent;
  // The controls and, fitted or zoomed, the picture's own scroll area that
  // holds Image1, where it lies unscrolled.
  for (QWidget* widget : canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!widget->isHidden())
      extent = extent.united(pin_ != nullptr ? pin_->unscrolled(widget) : widget->geometry());
  }
  canvas_->resize(extent.right() + 1, extent.bottom() + 1);
  if (pin_ != nullptr) pin_->pin();
}

bool TForm1::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  const QEvent::Type type = event->type();
  if (!outerSizeSettled_ && isVisible() &&
      (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    if (frameExtra.width() > 0 || frameExtra.height() > 0) {
      outerSizeSettled_ = true;
      resize(openingSize_ - frameExtra);
    }
  }
  return handled;
}

void TForm1::runAction(const std::function<void()>& action) {
  std::string text;
  try {
    const BusyCursor busy;
    action();
    return;
  } catch (...) {
    text = failureText(std::current_exception());
  }
  // A floating-point fault may leave the unit's state changed; the next
  // action must start from the state the engine expects.
  establishNumericEnvironment();
  // Shown outside the handler, so the box's event loop runs with no
  // exception in flight.
  dialogs_->showError(errorBoxTitle(QCoreApplication::applicationFilePath()),
                      QString::fromStdString(text));
}

void TForm1::runPictureAction(const std::function<void()>& action, const InversionPanel* panel) {
  tools_->actionStarting();
  runAction(action);
  tools_->actionEnded(panel);
}

void TForm1::stepThroughHistory(bool back) {
  runAction([this, back] {
    tools_->actionStarting();
    if (!(back ? document_->canUndo() : document_->canRedo())) {
      note_->say({back ? nothingToUndoText() : nothingToRedoText()});
      return;
    }
    if (back) {
      document_->undo();
    } else {
      document_->redo();
    }
    tools_->actionEnded(nullptr);
  });
}

void TForm1::runStep(const RecipeStep& step) {
  const InversionPanel& panel = step.additive ? kAdditivePanel : kMultiplicativePanel;
  runPictureAction([&] { document_->run(step, currentDecimalSeparator()); },
                   step.action == RecipeAction::Restore ? nullptr : &panel);
}

void TForm1::runFinder(bool additive, FinderMeasure measure) {
  RecipeStep step;
  step.action = RecipeAction::Find;
  step.additive = additive;
  step.measure = measure;
  runStep(step);
}

void TForm1::runPress(const Inversion& inversion, CurveKind curve) {
  std::optional<PressFacts> press;
  runPictureAction([&] { press = document_->press(inversion, curve, currentDecimalSeparator()); },
                   inversion.panel);
  if (press) tools_->pressEnded(*press);
}

void TForm1::copyRecipeCommandLine() {
  note_->clear();
  const Recipe recipe = document_->recipe();
  if (recipe.steps.empty()) return note_->say({emptyRecipeText()});
  QGuiApplication::clipboard()->setText(QString::fromStdString(recipeCommandLine(recipe)));
  note_->say({recipeCopiedText(recipe.steps.size())});
}

void TForm1::saveRecipe() {
  note_->clear();
  const Recipe recipe = document_->recipe();
  if (recipe.steps.empty()) return note_->say({emptyRecipeText()});
  runAction([this, &recipe] {
    // For the sample picture, the folder of the last recipe, else of the
    // last picture saved or chosen to open.
    QString lastFolder;
    for (const QString* name : {&lastRecipeName_, &lastSavedName_, &lastOpenedName_}) {
      if (lastFolder.isEmpty() && !name->isEmpty()) lastFolder = QFileInfo(*name).absolutePath();
    }
    const std::optional<QString> chosen =
        chooseRecipeFile(*dialogs_, suggestedRecipeName(loadedPath_, lastFolder));
    if (!chosen) return;
    lastRecipeName_ = *chosen;
    const std::string json = recipeJson(recipe) + "\n";
    replaceFile(fileSystemName(*chosen), std::vector<std::uint8_t>(json.begin(), json.end()));
    note_->say({recipeSavedText(*chosen)});
  });
}

void TForm1::loadPicture() {
  const std::optional<QString> chosen = dialogs_->chooseFileToOpen(lastOpenedName_, loadedFolder_);
  if (!chosen) return;
  lastOpenedName_ = *chosen;
  loadPictureFrom(*chosen);
}

void TForm1::loadPictureFrom(const QString& path) {
  // The caption shows the chosen name even when the file then fails to load.
  setWindowTitle(path);
  // JPEG only, whatever the content: anything else fails at its first bytes
  // with the error the decoder gives for it.
  static const PictureFormat* const kJpegOnly[] = {&jpegFormat()};
  // A FIFO or a device must not stop the window while it waits for bytes.
  // The reader reads the input's copy of what is not a regular file, so the
  // input lives as long as the reader.
  const PictureInput input(fileSystemName(path), kJpegOnly, largestReadableFile(),
                           InputWait::Never);
  const std::unique_ptr<PictureReader> reader = input.openReader();
  Picture loaded = readWholePicture(*reader);
  // Shown upright, as a viewer shows it; the pixels stay as stored.
  const PictureOrientation orientation(exifOrientation(reader->metadata()));
  const QSize size = orientation.displayedSize(QSize(loaded.width(), loaded.height()));
  image1_->setOrientation(orientation);
  document_->load(std::move(loaded));
  loadedMetadata_ = reader->metadata();
  loadedPath_ = path;
  loadedFolder_ = QFileInfo(path).absolutePath();
  // Sizes Image1's control and the canvas for the zoom in force.
  zoom_->setActualSizeControl(size);
}

void TForm1::loadPictureFile(const QString& path) {
  runPictureAction([this, &path] { loadPictureFrom(path); }, nullptr);
}

void TForm1::savePicture() {
  // The picture saved is the one on display when the button was clicked.
  const std::shared_ptr<const Picture> shown = document_->pictures().shared(Slot::Image1);
  const Picture& displayed = *shown;
  const std::optional<QString> chosen = dialogs_->chooseFileToSave(lastSavedName_, loadedFolder_);
  if (!chosen) return;
  lastSavedName_ = *chosen;
  setWindowTitle(*chosen);
  // Written as unveil-cli writes its results, the loaded photograph's
  // metadata made true of the result; a picture loaded without any saves as
  // it always has. JPEG holds every kind of metadata, so nothing is noted.
  const BandLayout layout = withoutPalette(displayed.layout());
  std::vector<std::string> notes;
  const OutputFile output{&jpegFormat(), fileSystemName(*chosen), layout,
                          metadataForOutput(loadedMetadata_, displayed.width(), displayed.height(),
                                            jpegFormat(), layout.colourChannels, notes),
                          ExistingFile::Replace};
  writeWhole(output,
             BandView{displayed.layout(), displayed.row(0), displayed.width(), displayed.height()});
}

void TForm1::Button1Click() {
  runAction([this] { savePicture(); });
}

void TForm1::Button2Click() {
  runPictureAction([this] { loadPicture(); }, nullptr);
}

void TForm1::Button3Click() {
  runFinder(true, {});
}

void TForm1::Button4Click() {
  close();
}

void TForm1::Button5Click() {
  RecipeStep restore;
  restore.action = RecipeAction::Restore;
  runStep(restore);
}

void TForm1::Button6Click() {
  runPress(kAdditiveInversion, CurveKind::Measured);
}

void TForm1::Button7Click() {
  runPress(kMultiplicativeInversion, CurveKind::Measured);
}

void TForm1::Button8Click() {
  runFinder(false, {});
}

void TForm1::Button9Click() {
  runPress(kAdditiveInversion, CurveKind::Srgb);
}

void TForm1::Button10Click() {
  runPress(kMultiplicativeInversion, CurveKind::Srgb);
}

void TForm1::RadioGroup1Click() {
  enableInversionButtonsOfGammaMode();
}

// Without a selected item the buttons keep the state they had.
void TForm1::enableInversionButtonsOfGammaMode() {
  const int selected = radioGroup1Items_->checkedId();
  if (selected != radioGroup1MeasuredIndex && selected != radioGroup1SrgbIndex) return;
  const bool srgb = selected == radioGroup1SrgbIndex;
  control("Button9")->setEnabled(srgb);
  control("Button10")->setEnabled(srgb);
  control("Button6")->setEnabled(!srgb);
  control("Button7")->setEnabled(!srgb);
}

}  // namespace unveil
