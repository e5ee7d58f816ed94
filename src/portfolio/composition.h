#pragma once
// The composition of a portfolio by fund category, from the titles and capitals of the returns
// grid, beside the planned percentages: category capitals, actual percentages, differences and
// the allocation score of the actual percentages. The composition window shows them; the advisor
// reads them back from its grid.

#include <array>
#include <QList>
#include <QString>

// The six fund categories in the order of the allocation fields and of the grid's rows.
inline constexpr std::array<const char*, 6> FundCategoryCaptions = {
    "FONDI AZIONARI",       "FONDI BILANCIATI",          "FONDI FLESSIBILI",
    "FONDI OBBLIGAZIONARI", "FONDI LIQUIDITÀ AREA EURO", "FONDI SICAV"};
inline constexpr std::array<char, 6> FundCategoryLetters = {'A', 'B', 'F', 'O', 'L', 'S'};

// The category of a returns grid title ("name      (basket)"): the letter after its first "(",
// in any case, so the basket's first letter. -1 when it is none of the six or there is no "(".
int FundCategoryOfTitle(const QString& title);

// One security row of the returns grid, as its cells read.
struct CompositionSecurity {
    QString title;
    QString capital; // "#,##0.000"
};

struct Composition {
    std::array<double, 6> capitals{};
    // Percentages of the categorised total; when that total is 0 nothing is divided and these
    // are the capitals themselves.
    std::array<double, 6> actual{};
    // Actual percentage less the planned percentage as its cell shows it (empty reads 0).
    std::array<double, 6> differences{};
    float score = 0; // AllocationScore of the actual percentages
};

// `plannedTexts` are the "% Pianif." cells as shown, empty where there is no planned value.
Composition ComputeComposition(const QList<CompositionSecurity>& securities,
                               const std::array<QString, 6>& plannedTexts);

// Where the gauge's needle stands: the score, or the scale's low end when nothing was counted.
inline constexpr double CompositionScaleLow = 20;
inline constexpr double CompositionScaleHigh = 469;
double CompositionNeedle(float score);
