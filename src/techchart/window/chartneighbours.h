#pragma once
// The previous or next security of the group the chart's security belongs to: the active
// portfolio's list in its order, or the chooser's tree around the node it was picked at.

#include "archive/securitycard.h"
#include "core/chooser.h"
#include "core/result.h"

#include <QSqlDatabase>

#include <optional>

namespace TechChart {

// The security listed before (forward false) or after the first row of `current` in the
// portfolio's list ordered by position; 0 when there is none: `current` first or last, or not
// listed. A list that could not be read is a failure, never "none".
struct PortfolioStep {
    Result result;
    qint32 rn = 0;
};
PortfolioStep PortfolioNeighbour(QSqlDatabase db, qint32 portfolioRN, qint32 current, bool forward);

// The node before or after `index` (counted from 1 in creation order): its security and its
// index; nothing past either end or on a group header, so a step stops at its group's ends.
struct TreeStep {
    qint32 rn = 0;
    qint32 index = 0;
};
std::optional<TreeStep> TreeNeighbour(const QList<ChooserNode>& nodes, qint32 index, bool forward);
// The node of security `rn` in a tree rebuilt after a deletion, for the node it had at `index`: the
// last of its nodes at or before it (nodes only went), else its first; nothing when it is not listed.
std::optional<TreeStep> TreeNodeOf(const QList<ChooserNode>& nodes, qint32 rn, qint32 index);

} // namespace TechChart
