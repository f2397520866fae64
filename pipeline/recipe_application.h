#pragma once

// A recipe (recipe.h) applied to a picture file at the file's own depth, as
// the window ran its steps on the picture it loaded: each finder and area
// pick measures the picture as the steps before it left it, each press
// reads the fields as they then stand, a restore goes back to the file's
// rows. Points typed in the window, at 8 bits, are read at a 16-bit
// picture's depth as their exact equals, v × 257. The picture is never
// whole in memory unless a press needs it whole (file_picture.h).

#include "file_outcome.h"
#include "file_settings.h"
#include "picture_input.h"

namespace unveil {

// The settings' recipe on the task's input, written as its output (the
// metadata made true of the result, as the window saves). Throws the
// failure of the step that fails, writing nothing.
void applyRecipe(const FileTask& task, const Settings& settings, const PictureInput& input,
                 FileOutcome& outcome);

}  // namespace unveil
