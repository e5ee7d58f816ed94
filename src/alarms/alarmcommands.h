#pragma once
// The work of the "&Allarmi" menu entries that run the alarm tests on demand; the main window has
// passed the entry's tip before.

#include <QString>
#include <optional>

// The number of days back typed in the input box of the trendline test (the point or the comma
// as decimal separator), halves to even, as a 16-bit integer; nothing, Cancel, 0 or out of range
// give 1. Text that is no number is refused with a message: nothing, and no test runs.
std::optional<qint16> DaysBackAnswer(const std::optional<QString>& answer);

// The stop-loss and take-profit test inside the busy state.
void m_testsl();
// The trendline test for today, or once for each of the last N days before today.
void m_test();
