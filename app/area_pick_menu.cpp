/*
 * Builds and pops up the menu for one measured area and hands the caller's callback the AreaPick
 * of the item triggered. A disabled heading comes first, then the six choices, all wired to the
 * same callback. The call returns while the menu is still open, so the result arrives only through
 * the callback, and the returned pointer is good only until the menu closes.
 */
#include "area_pick_menu.h"

#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace unveil {

QMenu* openAreaPickMenu(QWidget* parent, const PictureArea& area,
                        const std::array<std::int32_t, 3>& mean, QPoint globalPosition,
                        std::function<void(AreaPick)> chosen) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("AreaPickMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);

  // A disabled action, so that the keys pass over it to the first item,
  // whose label still reads as plain text.
  auto* heading =
      new QLabel(QString::fromUtf8("範囲 %1 × %2 画素（左上 %3, %4）\n平均 R %5　G %6　B %7")
                     .arg(area.width)
                     .arg(area.height)
                     .arg(area.x)
                     .arg(area.y)
                     .arg(mean[0])
                     .arg(mean[1])
                     .arg(mean[2]),
                 menu);
  heading->setObjectName(QStringLiteral("AreaPickHeading"));
  heading->setContentsMargins(8, 4, 8, 4);
  QPalette palette = heading->palette();
  // Disabling the action also disables its label, which would then be drawn in the greyed Disabled
  // colours; giving that group the Active text colour keeps the heading readable.
  palette.setColor(QPalette::Disabled, QPalette::WindowText,
                   palette.color(QPalette::Active, QPalette::WindowText));
  heading->setPalette(palette);
  auto* headingAction = new QWidgetAction(menu);
  headingAction->setDefaultWidget(heading);
  headingAction->setEnabled(false);
  menu->addAction(headingAction);
  menu->addSeparator();

  const std::pair<const char*, AreaPick> items[] = {
      {"平均を加法の max（白）にする", AreaPick::AdditiveWhite},
      {"平均を加法の min（黒）にする", AreaPick::AdditiveBlack},
      {"平均を乗法の max（白）にする", AreaPick::MultiplicativeWhite},
      {"平均を乗法の min（黒）にする", AreaPick::MultiplicativeBlack},
      {"範囲の最大・最小を加法の max・min にする", AreaPick::AdditiveExtremes},
      {"範囲の最大・最小を乗法の max・min にする", AreaPick::MultiplicativeExtremes},
  };
  for (const auto& [text, pick] : items) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    // The callback and pick are captured by value because both the parameter and the loop variable
    // are gone by the time an item is triggered.
    QObject::connect(action, &QAction::triggered, menu, [chosen, pick = pick] { chosen(pick); });
  }
  menu->popup(globalPosition);
  return menu;
}

}  // namespace unveil
