#pragma once

// Runs every file of a plan and prints what each came to, in the order the
// files were given: results on `out`, failures on `err`.

#include <ostream>

#include "plan.h"

namespace unveil {

// The plan's warnings come first on `err`, each as "unveil-cli: warning:
// <warning>". With showProgress and more than one file, a progress line is kept at the
// bottom of `err` (a terminal) and erased at the end. Returns 0 when every
// file succeeded and 1 when any failed.
int runPlan(const Plan& plan, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace unveil
