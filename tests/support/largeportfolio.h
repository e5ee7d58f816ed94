#pragma once
// A portfolio as real folders hold them: a hundred members with long names and baskets, closes in
// the millions and purchases of eight-digit amounts, for the windows that must show them whole.

#include "core/database.h"
#include "support/datarows.h"

#include <QDate>
#include <cmath>

inline constexpr int kLargePortfolioMembers = 100;

// Portfolio `portfolioRN` with members RN 1001 to 1100, each with `days` daily closes ending on
// `lastDay` and one purchase of about 54 million a year before it.
inline void AddLargePortfolio(qint32 portfolioRN, const QDate& lastDay, int days = 60) {
    QSqlDatabase db = DataDatabase();
    db.transaction();
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome, Gestore, Tipologia) VALUES (?, "
                       "'Portafoglio Previdenza Integrativa', 'Banca Popolare', 'Bilanciato')"),
        {portfolioRN});
    const QDate bought = lastDay.addYears(-1);
    for (int i = 1; i <= kLargePortfolioMembers; ++i) {
        const qint32 rn = 1000 + i;
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, FlagTrading, AttivazioneTSSec) "
                           "VALUES (?, ?, 'FONDO', 'Azionari Internazionali Paesi Emergenti', -1, -1)"),
            {rn, QStringLiteral("Fondo Azionario Internazionale Grandi Società %1").arg(i, 3, 10, QLatin1Char('0'))});
        sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (?, ?, ?)"),
            {portfolioRN, i, rn});
        const double level = 12345678.9 + 98765.4 * i;
        for (int d = 0; d < days; ++d)
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                               "VALUES (?, ?, ?, ?, ?, ?, 100000)"),
                {rn, DbDate(lastDay.addDays(d - days + 1)), level, level * 0.98, level * 1.02,
                 level * (1 + 0.08 * std::sin(d / 3.0 + i))});
        const double paid = 54373906.6 + 12345.678 * i;
        sql(QStringLiteral("INSERT INTO Operazioni (Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, Quote, "
                           "ValQuota, DtQuota, RNOperazione) VALUES (?, ?, ?, 'A', 'ACQUISTO QUOTE', ?, ?, ?, ?, 0)"),
            {DbDate(bought), portfolioRN, rn, paid, paid / level, level, DbDate(bought)});
    }
    db.commit();
}
