/*
 * Groups the returns grid's capitals by the fund category in each title, then turns them into
 * percentages, differences from the plan and an allocation score.
 */
#include "portfolio/composition.h"

#include "core/numbertext.h"
#include "portfolio/allocation.h"
#include "portfolio/returns.h"

int FundCategoryOfTitle(const QString& title) {
    const qsizetype open = title.indexOf(QLatin1Char('('));
    if (open < 0 || open + 1 >= title.size())
        return -1;
    const QChar letter = title.at(open + 1).toUpper();
    for (size_t i = 0; i < FundCategoryLetters.size(); ++i)
        if (letter == QLatin1Char(FundCategoryLetters[i]))
            return int(i);
    return -1;
}

Composition ComputeComposition(const QList<CompositionSecurity>& securities,
                               const std::array<QString, 6>& plannedTexts) {
    Composition c;
    for (const auto& s : securities) {
        const int category = FundCategoryOfTitle(s.title);
        if (category >= 0)
            c.capitals[category] += static_cast<float>(AnalysisGridNumber(s.capital));
    }
    double total = 0;
    for (double v : c.capitals)
        total += v;
    // Example: 300 in Azionari and 100 in Obbligazionari, with uncategorised rows left out, give
    // one percent of 4, so 75 and 25 percent.
    const float onePercent = static_cast<float>(total / 100);
    c.actual = c.capitals;
    if (onePercent != 0)
        for (double& v : c.actual)
            v /= onePercent;
    c.score = AllocationScore(c.actual);
    for (size_t i = 0; i < c.actual.size(); ++i)
        c.differences[i] = c.actual[i] - LeadingNumber(plannedTexts[i]);
    return c;
}

double CompositionNeedle(float score) {
    // A zero score, as from no categorised capital, puts the needle at the scale's low end.
    return score == 0 ? CompositionScaleLow : double(score);
}
