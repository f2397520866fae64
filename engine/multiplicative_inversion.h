#pragma once

// Removing a multiplicative filter: a coloured glass in front of the scene
// (the model and formulas are at the top of multiplicative_inversion.cpp).

#include "inversion.h"

namespace unveil {

// "multiplicative", shown in the window's multiplicative panel.
extern const Inversion kMultiplicativeInversion;

Estimate estimateMultiplicativeInversion(const PressInputs& inputs, EstimateDisplay& display);

}  // namespace unveil
