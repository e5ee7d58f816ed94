#include "techchart/window/chartneighbours.h"

#include "techchart/window/f_grafse.h"

#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/quotechanges.h"
#include "core/securityparams.h"
#include "core/statement.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

namespace TechChart {

PortfolioStep PortfolioNeighbour(QSqlDatabase db, qint32 portfolioRN, qint32 current, bool forward) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT TitoliPortafoglio.RNTitolo FROM Titoli INNER JOIN TitoliPortafoglio ON "
                       "Titoli.RN = TitoliPortafoglio.RNTitolo WHERE TitoliPortafoglio.RNPortafoglio = ? "
                       "ORDER BY TitoliPortafoglio.NP, TitoliPortafoglio.RN"));
    if (const Result run = RunStatement(q, {portfolioRN}); !run)
        return {run};
    qint32 previous = 0;
    std::optional<qint32> found;
    while (!found && q.next()) {
        const qint32 rn = q.value(0).toInt();
        if (rn == current)
            found = forward ? (q.next() ? q.value(0).toInt() : 0) : previous;
        previous = rn;
    }
    // A list read in part is no list.
    if (q.lastError().isValid())
        return {Result::failure(StatementErrorText(q.lastError()))};
    return {Result::success(), found.value_or(0)};
}

std::optional<TreeStep> TreeNeighbour(const QList<ChooserNode>& nodes, qint32 index, bool forward) {
    const qint64 k = static_cast<qint64>(index) + (forward ? 1 : -1);
    if (k < 1 || k > nodes.size())
        return std::nullopt;
    const qint32 tag = nodes[static_cast<qsizetype>(k - 1)].tag;
    if (tag == 0)
        return std::nullopt;
    return TreeStep{tag, static_cast<qint32>(k)};
}

bool TreeNodeLists(const QList<ChooserNode>& nodes, qint32 index, qint32 rn) {
    return rn != 0 && index >= 1 && index <= nodes.size() && nodes[index - 1].tag == rn;
}

namespace {
// The builder's key of the current portfolio's members (archive/choosertree.h).
constexpr QLatin1StringView kPortfolioGroup("p");

qsizetype groupNodeOf(const QList<ChooserNode>& nodes, const QString& key, qsizetype before) {
    // A group is added before what it lists.
    for (qsizetype k = before - 1; k >= 0; --k)
        if (nodes[k].tag == 0 && nodes[k].key == key)
            return k;
    return -1;
}

QString groupName(const QList<ChooserNode>& nodes, qsizetype at, qint32 portfolioRN) {
    QStringList path;
    QString parent = nodes[at].parent;
    while (!parent.isEmpty()) {
        at = groupNodeOf(nodes, parent, at);
        if (at < 0)
            break;
        path.prepend(nodes[at].text);
        if (nodes[at].parent.isEmpty() && nodes[at].key == kPortfolioGroup)
            path.prepend(QString::number(portfolioRN));
        parent = nodes[at].parent;
    }
    return path.join(QLatin1Char('\n'));
}
} // namespace

TreeGroup TreeGroupOf(const QList<ChooserNode>& nodes, qint32 index, qint32 portfolioRN) {
    if (index < 1 || index > nodes.size() || nodes[index - 1].tag == 0)
        return {};
    const qint32 rn = nodes[index - 1].tag;
    TreeGroup group{groupName(nodes, index - 1, portfolioRN)};
    for (qsizetype k = 0; k + 1 < index; ++k)
        if (nodes[k].tag == rn && nodes[k].parent == nodes[index - 1].parent)
            ++group.occurrence;
    return group;
}

std::optional<TreeStep> TreeNodeInGroup(const QList<ChooserNode>& nodes, qint32 rn, const TreeGroup& group,
                                        qint32 portfolioRN) {
    std::optional<TreeStep> inGroup;
    if (group.name.isEmpty())
        return inGroup;
    qint32 seen = 0;
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        if (nodes[k].tag != rn || groupName(nodes, k, portfolioRN) != group.name)
            continue;
        inGroup = TreeStep{rn, static_cast<qint32>(k + 1)};
        if (seen++ == group.occurrence)
            break;
    }
    return inGroup;
}

std::optional<TreeStep> TreeNodeOf(const QList<ChooserNode>& nodes, qint32 rn, qint32 index, const TreeGroup& group,
                                   qint32 portfolioRN) {
    if (const auto inGroup = TreeNodeInGroup(nodes, rn, group, portfolioRN))
        return inGroup;
    // Not in its group: by its place, as after a deletion, where nodes only went.
    std::optional<TreeStep> found;
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        if (nodes[k].tag != rn)
            continue;
        const auto at = static_cast<qint32>(k + 1);
        if (at > index && found)
            break;
        found = TreeStep{rn, at};
        if (at >= index)
            break;
    }
    return found;
}

std::optional<TreeStep> TreeNeighbourOfGone(const QList<ChooserNode>& before, qint32 index,
                                            const QList<ChooserNode>& now, const TreeGroup& group,
                                            qint32 portfolioRN, bool forward, const QList<qint32>& passed) {
    for (const bool way : {forward, !forward}) {
        const qint32 by = way ? 1 : -1;
        // A group's securities follow its header up to the next header.
        for (qint32 k = index + by; k >= 1 && k <= before.size() && before[k - 1].tag != 0; k += by) {
            const qint32 rn = before[k - 1].tag;
            if (passed.contains(rn))
                continue;
            // The same occurrence of it in its group, as the tree read it then.
            TreeGroup listed = TreeGroupOf(before, k, portfolioRN);
            listed.name = group.name;
            if (const auto at = TreeNodeInGroup(now, rn, listed, portfolioRN))
                return at;
        }
    }
    return std::nullopt;
}

} // namespace TechChart

namespace {
// A security of the tree's node, for a message: by the name the tree read.
QString TitoloOfNode(const QList<ChooserNode>& nodes, qint32 index) {
    const ChooserNode& n = nodes[index - 1];
    return QStringLiteral("il titolo %1").arg(n.nome.isEmpty() ? n.text.simplified() : n.nome.simplified());
}
} // namespace

void f_grafse::cmbtskip_MouseUp(int Index, int, int, float, float) {
    if (ShowCommandTip(3, QStringLiteral("06.03.11.00")) != -1)
        return;
    const qint32 before = MManager::CurrentSecurityRN;
    const bool forward = Index == 1;
    const ChartNode picked = chosenNode();
    qint32 rn = 0, node = picked.index;
    const bool walked = node != 0;
    // The steps go from the node current now, the chart's own when it shows the current security
    // (another node of it picked elsewhere is taken in the tree it was picked in).
    if (before == DrawnSecurityRN)
        takeNode(picked);
    // The chart's own security is gone (shown so, found deleted now, or not listed in the tree read
    // again): the step goes from its place in its group as the tree listed it, and says so once.
    bool ownGone = SecurityGone && before == DrawnSecurityRN;
    const bool goneBefore = ownGone;
    bool refused = false;
    // A tree that could not be read for another reason than the lock: what its load says; a
    // portfolio's list that could not be read: why.
    QString treeUnread, listUnread;
    // The first neighbour met that another copy deleted, by name, unless the chart's own is gone; said
    // once, since the tree read again lists it no more.
    QString gone;
    {
        // The neighbour is read first, with one wait for another copy's lock; refused, the chart
        // stays where it is.
        const LockRefusalScope step;
        // Another copy may have deleted the chart's own security: the tree read before still lists it.
        if (!ownGone && before != 0 && before == DrawnSecurityRN)
            ownGone = SecurityIsDeleted(before);
        if (!walked && ownGone && !goneBefore) {
            // Not picked in the chooser: its place in the archive's order, where the other windows go.
            const PlaceTaken place = securityInPlace();
            rn = place.rn;
            if (!place.read)
                listUnread = place.read.error();
        } else if (!walked) {
            // Not picked in the chooser: the active portfolio's list, when there is one. It lists
            // stored securities only.
            if (MManager::ActivePortfolioRN != 0) {
                const TechChart::PortfolioStep neighbour =
                    TechChart::PortfolioNeighbour(DataDatabase(), MManager::ActivePortfolioRN, before, forward);
                rn = neighbour.rn;
                if (!neighbour.result)
                    listUnread = neighbour.result.error();
            }
        } else {
            QList<qint32> passed;
            while (true) {
                // The chooser's own tree, loaded hidden when it is not. In a tree read again since the
                // node was taken, whatever changed before it, the step goes from the current security's
                // node in the group it was picked in. The user asked for a step, not for the chooser: a
                // refused tree is said as the step's.
                const bool loading = !MManager::ChooserLoaded;
                QString refusal;
                if (loading && !LoadSecurityChooser(&refusal) && !step.refused())
                    treeUnread = refusal;
                // A tree loaded already still names the neighbour a refused step did not reach.
                if ((loading && step.refused()) || !treeUnread.isEmpty()) {
                    // A tree read in part would step through the wrong securities later.
                    if (loading)
                        DiscardSecurityChooser();
                    break;
                }
                node = picked.index;
                if (!ownGone && before == DrawnSecurityRN) {
                    node = nodeInTree(before);
                    ownGone = node == 0 && shownNode_ != 0;
                } else if (!ownGone && loading) {
                    if (const auto at = TechChart::TreeNodeOf(ChooserNodes(), before, node))
                        node = at->index;
                }
                const auto found = ownGone ? placeAfterGone(forward, passed)
                                           : TechChart::TreeNeighbour(ChooserNodes(), node, forward);
                // A neighbour another copy deleted: the check marks the tree outdated, and the tree
                // read again goes on to the next security its group still lists.
                if (found && found->rn != before && !passed.contains(found->rn) && SecurityIsDeleted(found->rn)) {
                    if (gone.isEmpty() && !ownGone)
                        gone = TitoloOfNode(ChooserNodes(), found->index);
                    passed.append(found->rn);
                    continue;
                }
                if (found && !passed.contains(found->rn)) {
                    rn = found->rn;
                    node = found->index;
                }
                break;
            }
        }
        refused = step.refused();
    }
    // Found gone by this step, the chart's own security is the one told: the neighbours passed are
    // not what it showed.
    if (ownGone && !goneBefore)
        gone = QStringLiteral("il titolo %1").arg(shownName_);
    const QString otherwise = forward ? QStringLiteral("il grafico del Titolo successivo")
                                      : QStringLiteral("il grafico del Titolo precedente");
    bool moved = false;
    if (refused) {
        // The neighbour found before the check of it was refused is named.
        readRefused_ = true;
        ShowError(MoveRefusedText(rn != 0 ? chartOf(rn, node, otherwise) : otherwise));
    } else if (!treeUnread.isEmpty()) {
        ShowError(treeUnread);
    } else if (!listUnread.isEmpty()) {
        ShowError(MoveRefusedText(otherwise, listUnread));
    } else if (rn != 0 && rn != before) {
        moved = showSecurity(rn, nodeNow(node), chartOf(rn, node, otherwise), [this] { choosePreferredIndicator(); });
    } else if (rn != 0) {
        // The same security at another node of the tree: the steps go on from there.
        MManager::ChosenNodeIndex = node;
        takeNode(nodeNow(node));
    } else if (ownGone && !SecurityGone) {
        // Its group lists no other: the chart shows its own gone.
        showSecurityGone();
    }
    // The other windows of this copy learn the deletion the step met. A step from the chart's own gone
    // security that did not end knows no place to name: the next one meets it again.
    // A move from it refused by the lock said so already.
    const bool stepped = !refused && treeUnread.isEmpty() && listUnread.isEmpty() && (moved || rn == 0);
    if (!gone.isEmpty() && (stepped || !ownGone)) {
        QString now = RecordGoneText(gone, QStringLiteral("la finestra resta su %1").arg(shownName_));
        if (moved)
            now = SecurityGoneText(gone, shownName_);
        else if (ownGone)
            now = walked ? GroupGoneText(gone) : SecurityGoneText(gone, QString());
        TellSecurityGone(this, QStringLiteral("Analisi Tecnica Avanzata"), now,
                         [](const QString& text) { ShowError(text); });
    }
    t_data1->setFocus();
}
