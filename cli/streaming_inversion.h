#pragma once

// The fast road for a JPEG file: the picture is never whole in memory.
// Points to be found cost one decoding pass that only measures; then one
// pass decodes a band of rows, maps it through the presses' lookup and hands
// it to a second thread that encodes it, so decoding and encoding overlap.
// The result, fields and file are those of the whole-picture road.
//
// It declines, and the caller takes the whole-picture road, where that road
// is needed to say exactly what happens: a file that is not a JPEG, a
// failure anywhere (the whole-picture road then reports it as the window
// would), or presses whose arithmetic fails for some channel value.

#include "plain_window.h"
#include "plan.h"

namespace unveil {

// True when the file was processed, its output committed (for the
// inversions) and the fields hold what the window would show.
bool processJpegByBands(const FileTask& task, const Settings& settings, PlainTextFields& fields,
                        PlainSwatches& swatches);

}  // namespace unveil
