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
// Whether the node at `index` lists security `rn`.
bool TreeNodeLists(const QList<ChooserNode>& nodes, qint32 index, qint32 rn);
// The group a node of the tree is listed in, named so that a tree read again finds it whatever was
// added or taken before it: by the captions of its groups from the root (a basket by its name, not
// by its place), the current portfolio's members also by the portfolio; and which of its security's
// nodes in that group it is. An empty name for a group node or an index outside the tree.
struct TreeGroup {
    QString name;
    qint32 occurrence = 0; // counted from 0
};
TreeGroup TreeGroupOf(const QList<ChooserNode>& nodes, qint32 index, qint32 portfolioRN);
// The node of security `rn` in the group named `group.name` of a tree: the same occurrence of it
// there, else its last there; nothing when that group does not list it.
std::optional<TreeStep> TreeNodeInGroup(const QList<ChooserNode>& nodes, qint32 rn, const TreeGroup& group,
                                        qint32 portfolioRN);
// The node of security `rn` in a tree read again, for the node it had at `index` in `group`: the
// same occurrence of it in the group of that name (else its last there); when that group no longer
// lists it (or the group is not known), by the place it had: the last of its nodes at or before
// `index`, else its first. Nothing when the tree does not list it.
std::optional<TreeStep> TreeNodeOf(const QList<ChooserNode>& nodes, qint32 rn, qint32 index,
                                   const TreeGroup& group = {}, qint32 portfolioRN = 0);
// Where a security listed at `index` of the tree `before`, in `group`, leads once it is gone: the
// first security after it there (forward; before it otherwise) that the tree read again (`now`)
// still lists in that group, then, past the group's end, the nearest the other way; its node in
// `now`. `passed` are skipped (found gone meanwhile). Nothing when `now` lists none of them there.
std::optional<TreeStep> TreeNeighbourOfGone(const QList<ChooserNode>& before, qint32 index,
                                            const QList<ChooserNode>& now, const TreeGroup& group,
                                            qint32 portfolioRN, bool forward, const QList<qint32>& passed);

} // namespace TechChart
