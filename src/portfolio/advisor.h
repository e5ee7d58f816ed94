#pragma once
// The composition advisor's three pages, built from the planned and actual percentages of the
// six fund categories as the composition grid shows them.

#include <array>
#include <QString>

// The grade of a category's relative difference in percent: empty below 12 in absolute value,
// then "piccola differenza ", "differenza ", "differenza significativa ", "notevole differenza ",
// each followed by "positiva" (0 and above) or "negativa".
QString GradoDiff(float v);

struct AdvicePages {
    std::array<QString, 3> AdviceTitle;
    // Lines end with a carriage return.
    std::array<QString, 3> AdviceText;
};

// Each text is read by its leading number; no number reads 0. The scores are the categories'
// weighted sums in double precision.
AdvicePages DefAll(const std::array<QString, 6>& planned, const std::array<QString, 6>& actual);
