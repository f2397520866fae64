#pragma once

// The context menu of a finder button (白と黒に相当する色を自動で求める): the
// finder that leaves out the 0.1 %, 0.5 % or 2 % brightest and darkest
// values of each channel, or the automatic one (point_rule.h: a JPEG's
// block means, blocks holding a clipped sample left out), each as
// unveil-cli find --clip P or --clip auto measures the same picture. A left click stays the plain
// finder. The button's tooltip says both, so that the menu can be found.

#include <functional>

#include "actions.h"

class QPushButton;

namespace unveil {

void installFinderMenu(QPushButton* button, std::function<void(FinderMeasure)> find);

}  // namespace unveil
