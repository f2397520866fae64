#pragma once

// Removing an additive veil: a haze or coloured cast laid over the scene
// (the model and formulas are at the top of additive_inversion.cpp).

#include "inversion.h"

namespace unveil {

// "additive", shown in the window's additive panel.
extern const Inversion kAdditiveInversion;

Estimate estimateAdditiveInversion(const PressInputs& inputs, EstimateDisplay& display);

}  // namespace unveil
