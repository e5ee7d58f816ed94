/*
 * Runs the alarm tests on demand inside the busy state, moving the progress bar from 5 to 100 and
 * ending with a status pause. The trendline test asks for its day count before it takes the busy
 * state, so a refused answer never enters it. If the busy state is already held, no test runs.
 */
#include "alarms/alarmcommands.h"
#include "core/datawork.h"
#include "alarms/alarmtests.h"
#include "core/helpers.h"
#include "core/seams.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

std::optional<qint16> DaysBackAnswer(const std::optional<QString>& answer) {
    const NumberAnswer typed =
        ReadNumberAnswer(answer, QStringLiteral("il numero di giorni indietro, ad esempio 90"));
    if (typed.kind == NumberAnswer::Refused)
        return std::nullopt;
    // For example, 0.4 rounds to 0 and 40000 exceeds 32767, so both give a single day.
    const double n = std::nearbyint(typed.value);
    if (n == 0 || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        return 1;
    return static_cast<qint16>(n);
}

void m_testsl() {
    BusyScope busy(QStringLiteral("Test degli Stop Loss e Take Profit ..."));
    if (!busy.acquired())
        return;
    SetProgress(5);
    TestStopLossTakeProfit();
    TurnEvents();
    SetProgress(100);
    ShowStatusPause(QStringLiteral("Fine Elaborazione !"));
}

void m_test() {
    qint16 days = 1;
    if (!ConfirmDefaultYes(QStringLiteral("Vuoi eseguire il test solo per i valori odierni ?  Rispondi No per "
                                          "eseguire il test per gli ultimi N. giorni."))) {
        const std::optional<qint16> typed = DaysBackAnswer(Seams::dialogs().inputBox(
            QStringLiteral("Digitare il numero di giorni indietro da cui partire per il Test:  "),
            QStringLiteral("Test sulle perforazioni delle Trendline ..."), QStringLiteral("90")));
        if (!typed)
            return;
        days = *typed;
    }

    BusyScope busy(QStringLiteral("Test delle perforazioni Trendline ..."));
    if (!busy.acquired())
        return;
    SetProgress(5);
    TurnEvents();
    const QDate today = Seams::clock().today();
    // A typed 1 also lands here, so it tests today rather than yesterday. A negative count takes
    // the other branch, where the per-day test returns at once for fewer than one day.
    if (days == 1) {
        TestTrendlineBreaks(today);
        SetProgress(90);
    } else {
        // Each past day in turn as the test's own today, oldest first, so a line that broke on
        // an earlier day is reported once, dated that day; today itself is not tested here.
        TestTrendlineBreaksOverDays(today.addDays(-days), days, [days](int done) {
            // Progress spans 5 to 95 across the days: with 90 days, after 45 of them it shows 5 +
            // 45 = 50.
            SetProgress(5 + static_cast<int>(90.0 * done / days));
            TurnEvents();
        });
    }
    SetProgress(100);
    ShowStatusPause(QStringLiteral("Fine Elaborazione !"));
}
