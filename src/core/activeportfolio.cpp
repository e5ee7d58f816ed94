#include "core/activeportfolio.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/statement.h"

#include <QSqlQuery>
#include <QWidget>

void LeaveActivePortfolio() {
    MManager::ActivePortfolioRN = 0;
    MManager::ActivePortfolioName.clear();
    MManager::ActivePortfolioManager.clear();
    ShowStatus(NoPortfolioStatusText());
    // The chooser lists the active portfolio's members first: it builds its tree afresh.
    DiscardSecurityChooser();
}

std::optional<bool> PortfolioIsStored(qint32 rn) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT 1 FROM Portafogli WHERE RN = ?"));
    q.addBindValue(rn);
    if (!q.exec())
        return std::nullopt;
    return q.next();
}

std::optional<QString> ForgetGoneActivePortfolio() {
    const qint32 rn = MManager::ActivePortfolioRN;
    if (rn == 0 || PortfolioIsStored(rn).value_or(true))
        return std::nullopt;
    const QString name = MManager::ActivePortfolioName.simplified();
    LeaveActivePortfolio();
    return name.isEmpty() ? QStringLiteral("il portafoglio") : QStringLiteral("il portafoglio %1").arg(name);
}

bool CloseListOfGonePortfolio(QWidget* list, qint32 rn) {
    if (PortfolioIsStored(rn).value_or(true))
        return false;
    const std::optional<QString> active = rn == MManager::ActivePortfolioRN ? ForgetGoneActivePortfolio() : std::nullopt;
    ShowError(RecordGoneText(active.value_or(QStringLiteral("il portafoglio della lista")),
                             QStringLiteral("la lista è stata chiusa")));
    list->close();
    return true;
}

QString ActivePortfolioGoneText(const QString& gone) {
    QString text = RecordGoneText(gone, QStringLiteral("nessun portafoglio è attivo"));
    text[0] = text[0].toUpper();
    return text;
}
