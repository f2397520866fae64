/*
 * One static table serves both the full listing and the lookup by name.
 */
#include "additive_inversion.h"
#include "inversion.h"
#include "multiplicative_inversion.h"

namespace unveil {

namespace {

const Inversion* const kInversions[] = {&kAdditiveInversion, &kMultiplicativeInversion};

}  // namespace

std::span<const Inversion* const> inversions() {
  return kInversions;
}

const Inversion* inversionNamed(std::string_view name) {
  for (const Inversion* inversion : kInversions) {
    // The match is exact, upper and lower case included.
    if (inversion->name == name) return inversion;
  }
  return nullptr;
}

}  // namespace unveil
