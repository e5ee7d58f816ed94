#include "archive/tradingnotes.h"
#include "core/statement.h"
#include "core/helpers.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList OperativityWords() {
    return {QStringLiteral("Fuori"),
            QStringLiteral("Fuori (Attenzione)"),
            QStringLiteral("Attenzione"),
            QStringLiteral("Attenzione (Entrare)"),
            QStringLiteral("Entrare"),
            QStringLiteral("Mantenere"),
            QStringLiteral("Mantenere (Attenzione)"),
            QStringLiteral("Accumulare"),
            QStringLiteral("Neutri"),
            QStringLiteral("Attenzione (Uscire)"),
            QStringLiteral("Uscire"),
            QStringLiteral(" ")};
}

LoadedTradingNotes LoadTradingNotes(QSqlDatabase db, qint32 securityRN) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT OperativitaBreve, NoteBreve, OperativitaLungo, NoteLungo, Nome FROM Titoli WHERE RN = ?"));
    q.addBindValue(securityRN);
    LoadedTradingNotes loaded;
    if (!q.exec()) {
        loaded.result = Result::failure(StatementErrorText(q.lastError()));
        return loaded;
    }
    if (!q.next())
        return loaded;
    loaded.notes = TradingNotes{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()};
    loaded.nome = q.value(4).toString().trimmed();
    return loaded;
}

Result StoreTradingNotes(QSqlDatabase db, qint32 securityRN, const TradingNotes& notes) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Titoli SET NoteBreve = ?, NoteLungo = ?, OperativitaBreve = ?, "
                             "OperativitaLungo = ? WHERE RN = ?"));
    q.addBindValue(ValueOrSpace(notes.NoteBreve));
    q.addBindValue(ValueOrSpace(notes.NoteLungo));
    q.addBindValue(ValueOrSpace(notes.OperativitaBreve));
    q.addBindValue(ValueOrSpace(notes.OperativitaLungo));
    q.addBindValue(securityRN);
    return RunRecordUpdate(q);
}
