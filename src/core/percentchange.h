#pragma once
// Percentage changes: the daily change of a quote that every writer of Differenza stores, and the
// total difference of a value from a base that the line charts and the portfolio analyses show.

#include <optional>

// The daily change of a quote: close / previous close × 100 − 100, worked in double precision from
// the two closes as the archive holds them (single precision) and rounded to single precision as
// Differenza keeps it. The importers, the page import, the recompute and the quote editor all take
// it from here, so a row that one of them stored is found unchanged by the others. None when there
// is no previous close or it is 0, and when the change lies beyond single precision's range (a
// previous close of a tiny fraction, a close near the range's end), which no writer may store as an
// infinite change; a close of 0 gives −100. Which quote counts as the previous one is each
// writer's own rule.
std::optional<float> DailyPercentChange(std::optional<float> previousClose, float close);
// The same change before it is rounded to single precision, for a message naming one that cannot
// be held; the previous close must not be 0.
double DailyPercentChangeExact(float previousClose, float close);

// 100 × (value / base − 1), rounded to single precision; none when the base is 0, where no
// percentage can be formed.
std::optional<float> PercentChange(float base, float value);
