#pragma once

// Every key and gesture of the window in one table: what the user does,
// what it runs, and its line of help. The window registers its keys from it
// (command_keys.h), F1 shows it in the window (key_sheet.h) and
// `unveil --help` prints it; tests hold the man page's KEYS section and the
// table in docs/window.md to the help.
//
// Only the keys are registered from here. A held key and the mouse's
// gestures are taken by the control they happen on (picture_tools.h,
// picture_view.h, picture_zoom_control.h, finder_menu.h, file_drop.h); the
// table lists them so that they can be found.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace unveil {

// What a key runs; the window maps each to its handler.
enum class KeyCommand {
  Load,
  Save,
  Undo,
  Redo,
  SaveRecipe,
  CopyRecipeCommandLine,
  ToggleHistogram,
  FitPicture,
  ActualSize,
  ZoomIn,
  ZoomOut,
  ToggleKeySheet,
};

enum class InputDevice { Keyboard, Mouse };

struct WindowCommand {
  InputDevice device;
  // A registered key's sequence in Qt's portable text ("Ctrl+Shift+Z"),
  // with a second where two keys run the command; otherwise the key held or
  // the gesture, as the user makes it.
  std::array<std::string_view, 2> keys;
  // What a registered key runs; none for a held key or a gesture.
  std::optional<KeyCommand> command;
  std::string_view help;
};

std::span<const WindowCommand> windowCommands();

// The keys or the gesture as the help, the man page and the key sheet show
// them: "Ctrl+Shift+Z, Ctrl+Y".
std::string triggerText(const WindowCommand& command);

// The table as `unveil --help` prints it: a heading, then a line for each
// row, the help at column 25 (on a line of its own after a trigger that
// reaches it).
std::string keyHelpText();

}  // namespace unveil
