/*
 * Holds the table of keys and gestures and formats it as the plain-text key help. Other code reads
 * the rows through windowCommands(), and keyHelpText walks the same span, using triggerText for
 * the left column. A row added to the table therefore appears in the help without further changes,
 * in the place where it stands.
 */
#include "window_commands.h"

namespace unveil {
namespace {

using enum InputDevice;

// Row order is the order of the help lines. A row with one trigger leaves keys[1] as an empty
// view, which triggerText relies on to tell one key from two. A row without a KeyCommand is there
// only to be listed.
constexpr WindowCommand kCommands[] = {
    {Keyboard, {"Ctrl+O"}, KeyCommand::Load, "load a JPEG file"},
    {Keyboard, {"Ctrl+S"}, KeyCommand::Save, "save the displayed picture as a JPEG file"},
    {Keyboard, {"Ctrl+Z"}, KeyCommand::Undo, "undo the last press, finder, restore or area pick"},
    {Keyboard, {"Ctrl+Shift+Z", "Ctrl+Y"}, KeyCommand::Redo, "redo the step last undone"},
    {Keyboard, {"Ctrl+E"}, KeyCommand::SaveRecipe, "save the steps since the load as a recipe"},
    {Keyboard,
     {"Ctrl+Shift+C"},
     KeyCommand::CopyRecipeCommandLine,
     "copy the unveil-cli command line of the recipe"},
    {Keyboard, {"Ctrl+0"}, KeyCommand::FitPicture, "fit the whole picture into the window"},
    {Keyboard, {"Ctrl+1"}, KeyCommand::ActualSize, "show the picture at its actual size"},
    {Keyboard, {"Ctrl++", "Ctrl+="}, KeyCommand::ZoomIn, "zoom in around the pointer"},
    {Keyboard, {"Ctrl+-"}, KeyCommand::ZoomOut, "zoom out around the pointer"},
    {Keyboard,
     {"Ctrl+H"},
     KeyCommand::ToggleHistogram,
     "show or hide the histogram of the displayed picture"},
    {Keyboard, {"Alt held"}, std::nullopt, "mark the pixels at 0 (cyan) and at 255 (magenta)"},
    {Keyboard,
     {"F1"},
     KeyCommand::ToggleKeySheet,
     "show or hide this list in the window; Escape hides it"},
    {Mouse, {"Ctrl+wheel"}, std::nullopt, "zoom the picture in or out around the pointer"},
    {Mouse, {"Middle-button drag"}, std::nullopt, "pan the picture"},
    {Mouse,
     {"Left button held on the picture"},
     std::nullopt,
     "show the loaded picture in place of the result"},
    {Mouse,
     {"Right-button drag on the picture"},
     std::nullopt,
     "choose an area whose mean or extremes become points"},
    {Mouse,
     {"Right click on the picture"},
     std::nullopt,
     "choose the 5 x 5 pixels around the point as the area"},
    {Mouse,
     {"Right click on a finder button"},
     std::nullopt,
     "find the points leaving out extremes, or automatically"},
    {Mouse,
     {"Pointer over the picture"},
     std::nullopt,
     "read the pixel's position and its R, G, B values"},
    {Mouse, {"File dropped on the window"}, std::nullopt, "load it as the load button does"},
};

// Where the help starts on each line of `unveil --help`'s key section.
constexpr std::size_t kHelpColumn = 24;

}  // namespace

std::span<const WindowCommand> windowCommands() {
  // The array has static storage, so the span and the views in its rows stay valid for the whole
  // run.
  return kCommands;
}

std::string triggerText(const WindowCommand& command) {
  // keys[0] is used without a test, so each row must fill the first place before the second.
  std::string text(command.keys[0]);
  if (!command.keys[1].empty()) (text += ", ") += command.keys[1];
  return text;
}

std::string keyHelpText() {
  std::string text = "Keys and gestures:\n";
  for (const WindowCommand& command : windowCommands()) {
    std::string line = "  " + triggerText(command);
    // At least two blanks between the trigger and its help.
    if (line.size() + 2 > kHelpColumn) {
      text += line + '\n';
      line.clear();
    }
    // Pads to the help column: "  Ctrl+O" has 8 characters and gains 16 blanks. The test above
    // matters here, because resize would cut a longer trigger short.
    line.resize(kHelpColumn, ' ');
    text += line;
    text += command.help;
    text += '\n';
  }
  return text;
}

}  // namespace unveil
