#pragma once
// The work of the "&Allarmi" menu entries that run the alarm tests on demand; the main window has
// passed the entry's tip before.

#include <QString>
#include <optional>

// The number of days back typed in the input box of the trendline test: the leading number,
// halves to even, as a 16-bit integer; nothing, Cancel, 0, no number or out of range give 1.
qint16 DaysBackAnswer(const std::optional<QString>& answer);

// The stop-loss and take-profit test inside the busy state.
void m_testsl();
// The trendline test for today, or once for each of the last N days before today.
void m_test();
