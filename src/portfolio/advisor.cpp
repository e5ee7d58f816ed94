/*
 * Turns the planned and actual percentages of the six fund categories into the three advice pages.
 * GradoDiff grades each category's relative difference into a line of the first page. The weighted
 * sums of both sets are then compared, and DegreeOf picks the adverb and closing sentence of the
 * second page from the size of their difference. The third page's advice follows the sign of that
 * difference, and it stays empty when the difference is 0.
 */
#include "portfolio/advisor.h"

#include "core/numbertext.h"
#include "portfolio/allocation.h"

#include <cmath>

namespace {

const std::array<const char*, 6> kOpenings = {
    "- I Fondi Azionari presentano una ",   "- I Fondi Bilanciati presentano una ",
    "- I Fondi Flessibili presentano una ", "- I Fondi Obbligazionari presentano una ",
    "- I Fondi Liquidità presentano una ",  "- I Fondi Sicav presentano una "};

const QChar kBreak(13);

struct Degree {
    const char* adverb;
    const char* riskier;  // the imbalance sentence when the actual score is higher
    const char* staticer; // and when it is lower
};

// By the size of the score difference, against the first three band limits.
Degree DegreeOf(float m) {
    // Compared from the top limit down, so the first limit reached decides: a difference of 200
    // passes 169.66 but not 244.5 and reads "molto". Below the third limit no sentence follows,
    // and exactly 0 gives no adverb.
    if (m >= PortfolioTypeLimits[2])
        return {"esageratamente",
                "Questo disequilibrio comporta un eccessivo aumento del rischio di investimento.",
                "Questo disequilibrio comporta una eccessiva staticità dell'investimento."};
    if (m >= PortfolioTypeLimits[1])
        return {"molto", "Questo disequilibrio comporta un notevole aumento del rischio di investimento.",
                "Questo disequilibrio comporta una notevole staticità dell'investimento."};
    if (m >= PortfolioTypeLimits[0])
        return {"significativamente", "Questo disequilibrio comporta un aumento del rischio di investimento.",
                "Questo disequilibrio comporta una maggiore staticità dell'investimento."};
    if (m > 0)
        return {"leggermente", "", ""};
    return {"", "", ""};
}

} // namespace

// The thresholds test the absolute value upward, and a value on a threshold takes the higher
// grade: 12 is "piccola differenza positiva", -35 is "differenza significativa negativa".
QString GradoDiff(float v) {
    const QString sign = v >= 0 ? QStringLiteral("positiva") : QStringLiteral("negativa");
    const float m = std::abs(v);
    if (m < 12)
        return QString();
    if (m < 20)
        return QStringLiteral("piccola differenza ") + sign;
    if (m < 35)
        return QStringLiteral("differenza ") + sign;
    if (m < 65)
        return QStringLiteral("differenza significativa ") + sign;
    return QStringLiteral("notevole differenza ") + sign;
}

AdvicePages DefAll(const std::array<QString, 6>& planned, const std::array<QString, 6>& actual) {
    AdvicePages pages;
    pages.AdviceTitle = {QStringLiteral("Da notare che ..."), QStringLiteral("Situazione attuale:"),
                         QStringLiteral("Cosa si potrebbe fare ...")};
    double plannedScore = 0;
    double actualScore = 0;
    for (size_t r = 0; r < planned.size(); ++r) {
        const double p = LeadingNumber(planned[r]);
        const double a = LeadingNumber(actual[r]);
        // A category planned at 0 is graded by its actual percentage alone.
        const float d = static_cast<float>(p == 0 ? a : 100 * (a / p - 1));
        // Example: planned 50 and actual 60 give 100 * (60 / 50 - 1) = 20, "differenza positiva";
        // planned 0 and actual 15 give 15, "piccola differenza positiva".
        const QString grade = GradoDiff(d);
        if (!grade.isEmpty())
            pages.AdviceText[0] += QString::fromUtf8(kOpenings[r]) + grade + QLatin1Char('.') + kBreak;
        // The scores use the values as read, whatever their grade, so a category without a line
        // still counts.
        plannedScore += AllocationWeights[r] * p;
        actualScore += AllocationWeights[r] * a;
    }

    const float difference = static_cast<float>(actualScore - plannedScore);
    const QString direction = difference > 0   ? QStringLiteral("più")
                              : difference < 0 ? QStringLiteral("meno")
                                               : QString();
    const Degree degree = DegreeOf(std::abs(difference));
    const QString adverb = QString::fromUtf8(degree.adverb);
    // The adverb is empty only for a difference of 0 (or not a number). Any other difference, even
    // one below the first limit, fills the second and third pages.
    if (adverb.isEmpty()) {
        pages.AdviceText[1] =
            QStringLiteral("Il Portafoglio risulta attualmente conforme alle aspettative.") + kBreak;
        return pages;
    }
    pages.AdviceText[1] = QStringLiteral("Il Portafoglio risulta attualmente ") + adverb + QLatin1Char(' ') +
                          direction + QStringLiteral(" dinamico del previsto.") + kBreak +
                          QString::fromUtf8(difference > 0 ? degree.riskier : degree.staticer);
    // Example: 10 points more in Azionari, with the rest unchanged, weigh 46.9, below 94.83. That
    // reads "leggermente più dinamico" with no closing sentence, and the advice lowers the
    // Azionari, Bilanciati and Flessibili shares.
    const QString clause =
        difference > 0
            ? QStringLiteral("diminuendo le quote dei Fondi Azionari, Bilanciati e Flessibili e/o "
                             "aumentando la presenza dei Fondi Obbligazionari, Liquidità e Sicav.")
            : QStringLiteral("aumentando le quote dei Fondi Azionari, Bilanciati e Flessibili e/o "
                             "diminuendo la presenza dei Fondi Obbligazionari, Liquidità e Sicav.");
    pages.AdviceText[2] =
        QStringLiteral("Si consiglia di ritoccare ") + adverb +
        QStringLiteral(" la composizione del Portafoglio corrente, ") + clause + kBreak + kBreak +
        QStringLiteral("Consultare il primo messaggio per verificare in dettaglio quali Fondi "
                       "devono essere riequilibrati.");
    return pages;
}
