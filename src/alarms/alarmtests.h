#pragma once
// The alarm tests: stop-loss and take-profit levels against the newest close, and armed
// trendlines against the two newest closes. Each fired alarm is logged in `Allarmi`, in one
// transaction with its level's or line's flag, and handed to the alarm sink, which the program
// sets to ShowAlarm. An alarm that cannot be stored stops its test: said in one message, it and
// the alarms not yet tested stay armed for the next test.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Alarm kinds, as the alarm window shows them.
enum AlarmKind : qint16 { StopLossAlarm = 0, TakeProfitAlarm = 1, CrossDownAlarm = 2, CrossUpAlarm = 3 };

using AlarmSink = std::function<void(const QString& text, const QString& caption, qint16 kind)>;
// Where the tests raise their alarms; none drops them.
void SetAlarmSink(AlarmSink sink);

// The caption of every alarm the tests raise.
inline constexpr char AlarmCaption[] = "Allarmi e Segnalazioni ...";

// The kind of alarm a level raises for this close, or nullopt when it does not fire: the operator
// (blanks around it ignored) must be one of the four, its switch (`AllarmeSL` for "<" and "<=",
// `AllarmeTP` for ">" and ">=") on, and the comparison true in single precision. A Null switch is
// off; a Null level or close never fires.
std::optional<AlarmKind> LevelFires(const QVariant& tipo, const QVariant& level, const QVariant& close,
                                    const QVariant& allarmeSL, const QVariant& allarmeTP);

// A close in an alarm text: no grouping, the locale's decimal separator, at most seven
// significant digits, no trailing zeros.
QString AlarmValueText(float value, const QLocale& locale = QLocale());

// The value of a trendline at quote j, counted in quotes from its first point (j = 0); n is the
// index of the quote of its second point. Single precision, in this order: s = (v1 - v2) / n,
// then v1 - j * s.
float TrendlineExtrapolation(float v1, float v2, qint32 n, qint32 j);

// Tests every armed level of every security against its newest close. A call while a run is
// going on returns at once.
void TestStopLossTakeProfit();

// Tests every armed trendline as of `referenceDay` (today when invalid): lines whose second point
// lies after it and quotes after it are not read, and each alarm it logs bears that day. A call
// while a run is going on returns at once.
void TestTrendlineBreaks(const QDate& referenceDay = QDate());

// The trendline test as of each of `days` days from `first`, oldest first, each day as one run of
// TestTrendlineBreaks; `afterDay` is called after each with the number of days done. The quotes
// are read once for all the days.
void TestTrendlineBreaksOverDays(const QDate& first, int days, const std::function<void(int done)>& afterDay);
