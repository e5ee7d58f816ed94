#include "core/commandtip.h"
#include "core/statement.h"
#include "core/database.h"
#include "core/frmttip.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

namespace {
bool levelOn(qint16 level) {
    switch (level) {
    case 1:
        return MManager::HelpLevels.FlagLivello1;
    case 2:
        return MManager::HelpLevels.FlagLivello2;
    case 3:
        return MManager::HelpLevels.FlagLivello3;
    default:
        return false;
    }
}
} // namespace

qint16 ShowCommandTip(qint16 level, const QString& code) {
    MManager::TipResult = 0;
    if (!levelOn(level))
        return -1; // no tip due: the table is not even opened

    // Every call reads the row afresh, so a tip switched off counts from the next call on.
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("SELECT RN, Flag, Descrizione, Messaggio FROM ToolTip WHERE IDComando = ?"));
    q.addBindValue(code);
    if (!q.exec()) {
        MManager::TipResult = -1; // a broken table never cancels a command
        return -1;
    }
    if (!q.next()) {
        Dialogs::Message m;
        m.text = QStringLiteral("Suggerimenti non disponibili per il comando selezionato, consultare la "
                                "Documentazione Online per l'approfondimento.");
        m.title = MManager::MainCaption;
        m.icon = Dialogs::Icon::Information;
        Seams::dialogs().messageBox(m);
        MManager::TipResult = -1;
        return -1;
    }
    MManager::TipResult = -1;
    if (q.value(1).isNull() || q.value(1).toInt() == 0)
        return -1;
    const qint64 rn = q.value(0).toLongLong();
    const QString title = q.value(2).toString();
    const QString text = q.value(3).toString();
    q.finish();

    // The tip stands over the window whose command it gates, and that window is active again once
    // it ends, so that what the command shows next stands over it too, not over the frame.
    QPointer<QWidget> over = QApplication::activeWindow();
    if (over && !over->isVisible())
        over = nullptr;
    frmTTip tip(rn, title, text, over);
    tip.exec();
    ActivateAgain(over);
    return MManager::TipResult;
}

namespace {
Result execTipUpdate(QSqlQuery& q) {
    return q.exec() ? Result::success() : Result::failure(StatementErrorText(q.lastError()));
}
} // namespace

bool CommandTipAllows(qint16 level, const QString& code) {
    return ShowCommandTip(level, code) == -1;
}

Result SwitchTipOff(qint64 tipRN) {
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("UPDATE ToolTip SET Flag = 0 WHERE RN = ?"));
    q.addBindValue(tipRN);
    return execTipUpdate(q);
}

Result SwitchAllTipsOn() {
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("UPDATE ToolTip SET Flag = -1"));
    return execTipUpdate(q);
}
