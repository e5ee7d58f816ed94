#include "core/activeportfolio.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mainform.h"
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
    QSqlDatabase db = DataDatabase();
    // A look for news before a step: while another copy holds the file it learns nothing, rather than
    // make the user wait for the lock once more than the step itself does.
    const int busyMs = LockWaitTime(db);
    SetLockWaitTime(db, 0);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM Portafogli WHERE RN = ?"));
    q.addBindValue(rn);
    const bool read = q.exec();
    const std::optional<bool> stored = read ? std::optional<bool>(q.next()) : std::nullopt;
    SetLockWaitTime(db, busyMs);
    return stored;
}

void ShowActivePortfolioAsStored() {
    if (MManager::ActivePortfolioRN == 0)
        return;
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Nome, Gestore FROM Portafogli WHERE RN = ?"));
    q.addBindValue(MManager::ActivePortfolioRN);
    if (!q.exec() || !q.next())
        return;
    const QString shown = ActivePortfolioStatusText();
    MManager::ActivePortfolioName = q.value(0).toString();
    MManager::ActivePortfolioManager = q.value(1).toString();
    // A long step's own words stay until it ends, which shows the portfolio again.
    if (MManager::MainForm && MManager::MainForm->statusText() == shown)
        ShowStatus(ActivePortfolioStatusText());
}

QString ActivePortfolioNamed(qint32 rn) {
    const QString name = MManager::ActivePortfolioName.simplified();
    return rn != 0 && rn == MManager::ActivePortfolioRN && !name.isEmpty() ? QStringLiteral("il portafoglio %1").arg(name)
                                                                          : QString();
}

std::optional<QString> ForgetGoneActivePortfolio() {
    const qint32 rn = MManager::ActivePortfolioRN;
    if (rn == 0 || PortfolioIsStored(rn).value_or(true))
        return std::nullopt;
    const QString named = ActivePortfolioNamed(rn);
    LeaveActivePortfolio();
    return named.isEmpty() ? QStringLiteral("il portafoglio") : named;
}

bool CloseListOfGonePortfolio(QWidget* list, qint32 rn) {
    if (PortfolioIsStored(rn).value_or(true))
        return false;
    QString named = ActivePortfolioNamed(rn);
    ForgetGoneActivePortfolio();
    ShowError(RecordGoneText(named.isEmpty() ? QStringLiteral("il portafoglio della lista") : named,
                             QStringLiteral("la lista è stata chiusa")));
    list->close();
    return true;
}

QString ActivePortfolioGoneText(const QString& gone) {
    QString text = RecordGoneText(gone, QStringLiteral("nessun portafoglio è attivo"));
    text[0] = text[0].toUpper();
    return text;
}
