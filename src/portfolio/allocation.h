#pragma once
// The allocation score of a portfolio and the type word of its band: the archive shows them for the
// planned percentages, the composition analysis for the actual ones.

#include <QString>
#include <array>

// The six categories in the order of their fields in Portafogli and of their weights.
inline constexpr std::array<const char*, 6> AllocationFields = {
    "PercAzionari", "PercBilanciati", "PercFlessibili", "PercObbligazionari", "PercLiquidita", "PercSicav"};
inline constexpr std::array<double, 6> AllocationWeights = {4.69, 2.44, 1.3, 0.58, 0.21, 0.2};

// The five band limits, as single-precision values.
inline constexpr std::array<float, 5> PortfolioTypeLimits = {94.83f, 169.66f, 244.5f, 319.33f, 394.16f};

// The weighted sum of the six percentages: each product in double precision, the running sum kept
// in single precision (rounded after the first product and after every addition).
float AllocationScore(const std::array<double, 6>& percentages);

// The type word of the score's band ("STATICO" to "SPECULATIVO"); a score equal to a limit is in
// the upper band. A negative score has no band: empty text.
QString PortfolioTypeBands(float score);

// The score of six typed texts, each read as its box stores it ("12,5" counts 12.5); a text that is no
// number counts the number it begins with, read as typed ("10abc" 10), and 0 for none or for one the
// box refuses ("12,500").
float AllocationScoreOfTexts(const std::array<QString, 6>& texts);
