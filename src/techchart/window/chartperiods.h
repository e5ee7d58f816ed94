#pragma once
// The period list of the advanced chart: how far back each entry reaches from the end date and how
// far its shift buttons move that end date.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace TechChart {

// The entries of the period list, in list order.
const QStringList& PeriodNames();

// The start date for the entry `period` ending on `end`: calendar months back, a day past the end
// of the resulting month becoming its last day. Empty for an unknown entry or an invalid end.
std::optional<QDate> PeriodStart(const QString& period, const QDate& end);

// The end date moved back (forward false) or forward by the entry's shift. Empty as above.
std::optional<QDate> ShiftedEnd(const QString& period, const QDate& end, bool forward);

} // namespace TechChart
