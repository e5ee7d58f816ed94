#include "core/percentchange.h"

#include <cmath>
#include <limits>

double DailyPercentChangeExact(float previousClose, float close) {
    // Where the change lies about halfway between two floats, (close / previous − 1) × 100 can end
    // on the neighbouring one; this order is the one the stored archives were written with.
    return double(close) / double(previousClose) * 100.0 - 100.0;
}

std::optional<float> DailyPercentChange(std::optional<float> previousClose, float close) {
    if (!previousClose || *previousClose == 0.0f)
        return std::nullopt;
    const double change = DailyPercentChangeExact(*previousClose, close);
    if (!std::isfinite(change) || std::fabs(change) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(change);
}

std::optional<float> PercentChange(float base, float value) {
    if (base == 0.0f)
        return std::nullopt;
    return static_cast<float>((double(value) / double(base) - 1.0) * 100.0);
}
