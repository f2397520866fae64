/*
 * Keeps a button group's Tab stop on its checked item by resetting every button's focus policy at
 * the start and after each toggle.
 */
#include "checked_item_focus.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace unveil {

namespace {

void giveTabFocusToCheckedItem(QButtonGroup* group) {
  for (QAbstractButton* item : group->buttons()) {
    // With nothing checked, Tab skips the group.
    item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

}  // namespace

void tabOntoCheckedItem(QButtonGroup* group) {
  giveTabFocusToCheckedItem(group);
  QObject::connect(group, &QButtonGroup::buttonToggled, group,
                   [group](QAbstractButton*, bool) { giveTabFocusToCheckedItem(group); });
}

}  // namespace unveil
