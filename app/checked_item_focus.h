#pragma once

class QButtonGroup;

namespace unveil {

// Tab into the group lands on its checked item, never on another item where
// Space would switch the selection by accident; the arrow keys still move
// between the items. Follows the checked item from now on.
void tabOntoCheckedItem(QButtonGroup* group);

}  // namespace unveil
