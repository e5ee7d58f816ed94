#include "core/percentchange.h"

std::optional<float> PercentChange(float base, float value) {
    if (base == 0.0f)
        return std::nullopt;
    return static_cast<float>((double(value) / double(base) - 1.0) * 100.0);
}
