#include "key_sheet.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "window_commands.h"

namespace unveil {
namespace {

// Between the sheet and the window's edges, at least.
constexpr int kWindowMargin = 12;

QLabel* sheetLabel(const QString& text, const char* role) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("role", QString::fromLatin1(role));
  return label;
}

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

KeySheet::KeySheet(QWidget* window) : QFrame(window) {
  setObjectName(QStringLiteral("KeySheet"));
  setStyleSheet(QStringLiteral(
      "#KeySheet { background: rgba(24, 24, 24, 242); border: 1px solid rgb(120, 120, 120);"
      " border-radius: 6px; }"
      "#KeySheet QLabel { color: rgb(225, 225, 225); background: transparent; }"
      "#KeySheet QLabel[role=\"title\"] { color: white; font-weight: bold; }"
      "#KeySheet QLabel[role=\"section\"] { color: rgb(255, 204, 102); font-weight: bold; }"
      "#KeySheet QLabel[role=\"key\"] { color: white; font-weight: bold; }"));
  QFont sheetFont = font();
  sheetFont.setPixelSize(13);
  setFont(sheetFont);

  QLabel* heading = sheetLabel(QStringLiteral("Keys and gestures"), "title");
  QFont headingFont = sheetFont;
  headingFont.setPixelSize(16);
  heading->setFont(headingFont);

  auto* table = new QWidget;
  auto* grid = new QGridLayout(table);
  // Room on the right for the scroll bar, where there is one.
  grid->setContentsMargins(0, 0, 8, 0);
  // Never squeezed: where the window is small, the rows scroll.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(5);
  int row = 0;
  for (const auto& [device, title] :
       {std::pair{InputDevice::Keyboard, "Keys"}, std::pair{InputDevice::Mouse, "Mouse"}}) {
    QLabel* section = sheetLabel(QString::fromLatin1(title), "section");
    // Apart from the section above.
    if (row > 0) section->setContentsMargins(0, 10, 0, 0);
    grid->addWidget(section, row++, 0, 1, 2);
    for (const WindowCommand& command : windowCommands()) {
      if (command.device != device) continue;
      grid->addWidget(sheetLabel(fromView(triggerText(command)), "key"), row, 0);
      grid->addWidget(sheetLabel(fromView(command.help), "help"), row++, 1);
    }
  }

  rows_ = new QScrollArea;
  rows_->setFrameShape(QFrame::NoFrame);
  rows_->setFocusPolicy(Qt::NoFocus);
  rows_->setWidget(table);
  // The sheet's own background shows through (setWidget fills the table's).
  rows_->viewport()->setAutoFillBackground(false);
  table->setAutoFillBackground(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 14, 20, 16);
  layout->setSpacing(10);
  layout->addWidget(heading);
  layout->addWidget(rows_);

  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::hide);
  window->installEventFilter(this);
  hide();
}

void KeySheet::toggle() {
  if (isVisible()) {
    hide();
    return;
  }
  place();
  show();
  raise();
}

bool KeySheet::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize && isVisible()) place();
  return false;
}

void KeySheet::place() {
  // The style sheet's fonts count in the sizes only once polished.
  ensurePolished();
  QWidget* window = parentWidget();
  QSize rows = rows_->widget()->sizeHint();
  rows_->setFixedSize(rows);
  // What the whole sheet would take beyond the room the window leaves; the
  // rows give it up and scroll.
  const QSize room = window->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
  QSize over = sizeHint() - room;
  if (over.height() > 0) {
    const int bar = rows_->verticalScrollBar()->sizeHint().width();
    rows.rheight() -= over.height();
    rows.rwidth() += bar;
    over.rwidth() += bar;
  }
  if (over.width() > 0) rows.rwidth() -= over.width();
  rows_->setFixedSize(rows.expandedTo(QSize(1, 1)));
  resize(sizeHint());
  move(std::max((window->width() - width()) / 2, 0),
       std::max((window->height() - height()) / 2, 0));
}

}  // namespace unveil
