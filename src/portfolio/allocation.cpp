/*
 * Scores six category percentages by their weights and names the band a score falls in.
 */
#include "portfolio/allocation.h"
#include "core/numbertext.h"

float AllocationScore(const std::array<double, 6>& percentages) {
    auto score = static_cast<float>(percentages[0] * AllocationWeights[0]);
    for (size_t i = 1; i < percentages.size(); ++i)
        score = static_cast<float>(static_cast<double>(score) + percentages[i] * AllocationWeights[i]);
    return score;
}

QString PortfolioTypeBands(float score) {
    static const std::array<const char*, 6> words = {"STATICO",  "TRANQUILLO", "EQUILIBRATO",
                                                     "DINAMICO", "AGGRESSIVO", "SPECULATIVO"};
    if (score < 0)
        return QString();
    size_t band = 0;
    // Counts the limits at or below the score: 100 passes only 94.83 and reads TRANQUILLO, and any
    // score from 394.16 up ends at index 5.
    while (band < PortfolioTypeLimits.size() && score >= PortfolioTypeLimits[band])
        ++band;
    return QLatin1String(words[band]);
}

float AllocationScoreOfTexts(const std::array<QString, 6>& texts) {
    std::array<double, 6> percentages{};
    for (size_t i = 0; i < texts.size(); ++i)
        percentages[i] = TypedOrLeadingNumber(texts[i]);
    return AllocationScore(percentages);
}
