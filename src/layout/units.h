#pragma once

// Label layouts measure in report units: 96 per inch, 3.77953 per
// millimetre.
namespace layout {

inline constexpr double kUnitsPerMm = 3.77953;

constexpr double MmToUnits(double mm) { return mm * kUnitsPerMm; }
constexpr double UnitsToMm(double units) { return units / kUnitsPerMm; }

} // namespace layout
