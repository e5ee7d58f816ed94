#include "techchart/window/chartneighbours.h"

#include "techchart/window/f_grafse.h"

#include "core/commandtip.h"
#include "core/database.h"
#include "core/mmanager.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace TechChart {

qint32 PortfolioNeighbour(QSqlDatabase db, qint32 portfolioRN, qint32 current, bool forward) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT TitoliPortafoglio.RNTitolo FROM Titoli INNER JOIN TitoliPortafoglio ON "
                       "Titoli.RN = TitoliPortafoglio.RNTitolo WHERE TitoliPortafoglio.RNPortafoglio = ? "
                       "ORDER BY TitoliPortafoglio.NP, TitoliPortafoglio.RN"));
    q.addBindValue(portfolioRN);
    if (!q.exec())
        return 0;
    qint32 previous = 0;
    while (q.next()) {
        const qint32 rn = q.value(0).toInt();
        if (rn == current) {
            if (!forward)
                return previous;
            return q.next() ? q.value(0).toInt() : 0;
        }
        previous = rn;
    }
    return 0;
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

} // namespace TechChart

void f_grafse::cmbtskip_MouseUp(int Index, int, int, float, float) {
    if (ShowCommandTip(3, QStringLiteral("06.03.11.00")) != -1)
        return;
    const qint32 before = MManager::CurrentSecurityRN;
    const bool forward = Index == 1;
    if (MManager::ChosenNodeIndex == 0) {
        // Not picked in the chooser: the active portfolio's list, when there is one.
        if (MManager::ActivePortfolioRN != 0)
            if (const qint32 rn = TechChart::PortfolioNeighbour(DataDatabase(), MManager::ActivePortfolioRN,
                                                                before, forward))
                MManager::CurrentSecurityRN = rn;
    } else {
        // The chooser's own tree, loaded hidden when it is not; a rebuilt tree takes the index as it is.
        if (!MManager::ChooserLoaded)
            LoadSecurityChooser();
        if (const auto step = TechChart::TreeNeighbour(ChooserNodes(), MManager::ChosenNodeIndex, forward)) {
            MManager::CurrentSecurityRN = step->rn;
            MManager::ChosenNodeIndex = step->index;
        }
    }
    if (MManager::CurrentSecurityRN != 0 && MManager::CurrentSecurityRN != before)
        showNewSecurity();
    t_data1->setFocus();
}
