/*
 * Turns one grid row's hidden value columns into what the gauge panel shows. FillGauges reads each
 * column through the caller's cell function, formats the three closes, scales the last close onto
 * the 0 to 255 bar and builds the ROC, MACD and cyclic-track dials through Dial. Every scale end,
 * band end and tick interval of a dial passes through RoundHalfAway at that dial's decimals.
 */
#include "signals/gaugefill.h"

#include "signals/signalrules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Signals {

// Works on the decimal text of |x|: it keeps `keep` of the 15 significant digits and adds one when
// the first dropped digit is 5 or more. Example: 0.06 to 1 decimal has exponent -2, so keep is 0,
// kept starts at 0 and the digit 6 raises it to 1, giving 0.1. For 0.004 to 1 decimal, keep is -1
// and the result is 0.
double RoundHalfAway(double x, int decimals) {
    if (!std::isfinite(x) || x == 0)
        return x;
    // Rounded as the number reads in decimal (15 significant digits): three quarters of 0.60 is
    // 0.45, though the double holds 0.44999..., and its half goes away from zero to 0.5.
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(x));
    char digits[16];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, 14);
    digits[15] = '\0';
    // text + 17 is the exponent's sign and digits after the 'e'. A value needing 15 kept digits or
    // more drops nothing and comes back unchanged.
    const int exponent = std::atoi(text + 17);
    const int keep = exponent + 1 + decimals; // digits before the first one dropped
    if (keep >= 15)
        return x;
    if (keep < 0)
        return 0;
    long long kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (digits[i] - '0');
    if (digits[keep] >= '5')
        ++kept;
    // A zero result is returned as plain 0, never with x's sign.
    if (kept == 0)
        return 0;
    const double r = double(kept) / std::pow(10.0, decimals);
    return x < 0 ? -r : r;
}

namespace {
// Bands 0 and 1 split the maximum's end at three quarters and two thirds of it, bands 4 and 3 do
// the same at the minimum's end, and band 2 joins the two two-thirds points. Example with min -6,
// max 6 and 1 decimal: band 0 runs 6 to 4.5, band 1 4.5 to 4, band 2 -4 to 4, band 3 -4.5 to -4,
// band 4 -6 to -4.5. The major interval is 1 and the minor 0.5, which is half the rounded major
// and not rounded again.
DialFill Dial(const std::function<QString(int)>& cell, int value, int min, int max, int average, int decimals,
              bool roundNeedles) {
    const auto R = [decimals](double x) { return RoundHalfAway(x, decimals); };
    const double m = CellNumber(cell(min)), M = CellNumber(cell(max));
    DialFill d;
    d.minimum = R(m);
    d.bands[4] = {R(m), R(m * 3 / 4)};
    d.bands[3] = {R(m * 3 / 4), R(m * 2 / 3)};
    d.majorInterval = R((M - m) / 12);
    d.minorInterval = d.majorInterval / 2;
    d.maximum = R(M);
    d.bands[0] = {R(M), R(M * 3 / 4)};
    d.bands[1] = {R(M * 3 / 4), R(M * 2 / 3)};
    d.bands[2] = {R(m * 2 / 3), R(M * 2 / 3)};
    const QString text = cell(value);
    d.label = text;
    d.needle1 = roundNeedles ? R(CellNumber(text)) : CellNumber(text);
    d.needle0 = roundNeedles ? R(CellNumber(cell(average))) : CellNumber(cell(average));
    return d;
}
} // namespace

GaugePanelFill FillGauges(const std::function<QString(int)>& cell, int macdDecimals) {
    GaugePanelFill f;
    const double H = CellNumber(cell(ColHighest)), L = CellNumber(cell(ColLowest)), C = CellNumber(cell(ColLast));
    // The pattern rests on the highest close alone.
    const int decimals = H < 1000 ? 2 : 0;
    f.lbvma = Grouped(H, decimals);
    f.lbvmi = Grouped(L, decimals);
    f.lbv = Grouped(C, decimals);
    // Zero when the last close sits on the lowest or the range is empty, which also keeps the
    // division off zero. Example: lowest 10, highest 20, last 12 gives 255 × 2 / 10 = 51.
    f.bar = C - L == 0 || H - L == 0 ? 0 : int(std::nearbyint(255 * (C - L) / (H - L)));
    f.lb1 = cell(ColRsi);
    f.rsi = CellNumber(f.lb1);
    f.rsiAverage = CellNumber(cell(ColRsiAverage));
    f.roc = Dial(cell, ColRoc, ColRocMin, ColRocMax, ColRocAverage, 1, false);
    f.macd = Dial(cell, ColMacd, ColMacdMin, ColMacdMax, ColMacdAverage, macdDecimals, true);
    f.track = Dial(cell, ColTrack, ColTrackMin, ColTrackMax, ColTrackAverage, 1, false);
    return f;
}

} // namespace Signals
