#pragma once

// The window's keys, registered from its command table (window_commands.h):
// each key once, as a shortcut of the window that acts wherever the focus
// is in it.

#include <functional>

#include "window_commands.h"

class QWidget;

namespace unveil {

// `run` runs the command of the key pressed.
void installCommandKeys(QWidget* window, const std::function<void(KeyCommand)>& run);

}  // namespace unveil
