#pragma once

// A picture file inverted as unveil-cli's options ask: its white and black
// points found (unless typed), or measured on reference areas in the same
// pass, the estimate computed from the options' texts exactly as the
// window's press computes it from its fields, the presses applied at the
// file's own depth, the result written (file_picture.h). With no inversion
// asked for, only the points.

#include "file_outcome.h"
#include "file_settings.h"
#include "picture_input.h"

namespace unveil {

// Throws the failure that ends the file; what the run found and wrote goes
// into the outcome.
void invertFile(const FileTask& task, const Settings& settings, const PictureInput& input,
                FileOutcome& outcome);

}  // namespace unveil
