#include "techchart/window/chartneighbours.h"

#include "techchart/window/f_grafse.h"

#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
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

std::optional<TreeStep> TreeNodeOf(const QList<ChooserNode>& nodes, qint32 rn, qint32 index) {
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

} // namespace TechChart

void f_grafse::cmbtskip_MouseUp(int Index, int, int, float, float) {
    if (ShowCommandTip(3, QStringLiteral("06.03.11.00")) != -1)
        return;
    const qint32 before = MManager::CurrentSecurityRN;
    const bool forward = Index == 1;
    qint32 rn = 0, node = MManager::ChosenNodeIndex;
    // The steps go from the node current now, the chart's own when it shows the current security.
    if (before == DrawnSecurityRN)
        shownNode_ = node;
    bool refused = false;
    // A tree that could not be read for another reason than the lock: what its load says; a
    // portfolio's list that could not be read: why.
    QString treeUnread, listUnread;
    {
        // The neighbour is read first, with one wait for another copy's lock; refused, the chart
        // stays where it is.
        const LockRefusalScope step;
        if (node == 0) {
            // Not picked in the chooser: the active portfolio's list, when there is one.
            if (MManager::ActivePortfolioRN != 0) {
                const TechChart::PortfolioStep neighbour =
                    TechChart::PortfolioNeighbour(DataDatabase(), MManager::ActivePortfolioRN, before, forward);
                rn = neighbour.rn;
                if (!neighbour.result)
                    listUnread = neighbour.result.error();
            }
        } else {
            // The chooser's own tree, loaded hidden when it is not. A tree rebuilt after securities went
            // has its nodes moved up: the step goes from the current security's node in it. The user
            // asked for a step, not for the chooser: a refused tree is said as the step's.
            const bool loading = !MManager::ChooserLoaded;
            QString refusal;
            if (loading && !LoadSecurityChooser(&refusal) && !step.refused())
                treeUnread = refusal;
            if (step.refused() || !treeUnread.isEmpty()) {
                // A tree read in part would step through the wrong securities later.
                if (loading)
                    DiscardSecurityChooser();
            } else {
                if (loading)
                    if (const auto at = TechChart::TreeNodeOf(ChooserNodes(), before, node))
                        node = at->index;
                if (const auto found = TechChart::TreeNeighbour(ChooserNodes(), node, forward)) {
                    rn = found->rn;
                    node = found->index;
                }
            }
        }
        refused = step.refused();
    }
    const QString otherwise = forward ? QStringLiteral("il grafico del Titolo successivo")
                                      : QStringLiteral("il grafico del Titolo precedente");
    if (refused) {
        readRefused_ = true;
        ShowError(MoveRefusedText(otherwise));
    } else if (!treeUnread.isEmpty()) {
        ShowError(treeUnread);
    } else if (!listUnread.isEmpty()) {
        ShowError(MoveRefusedText(otherwise, listUnread));
    } else if (rn != 0 && rn != before) {
        (void)showSecurity(rn, node, chartOf(rn, node, otherwise), [this] { choosePreferredIndicator(); });
    } else if (rn != 0) {
        // The same security at another node of the tree: the steps go on from there.
        MManager::ChosenNodeIndex = shownNode_ = node;
    }
    t_data1->setFocus();
}
