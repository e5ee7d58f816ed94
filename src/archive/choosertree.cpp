/*
 * Builds the security chooser's node list as one flat list, in the order the window adds the
 * nodes, so a node's place in the list is its index. BuildChooserTree creates each group node and
 * then fills it at once through the Builder, which runs one query on Titoli per group or basket.
 * Group nodes carry a key that their children name as their parent. Security nodes carry no key,
 * but do carry the security's RN and its trimmed Nome. A statement that cannot be prepared or run
 * leaves its group without children, and nothing reports it.
 */
#include "archive/choosertree.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// A Null field is shown as one blank.
QString shown(const QVariant& v) {
    return v.isNull() ? QStringLiteral(" ") : v.toString();
}

// "Paniere    Nome    (Tipo)": the text of a security listed outside its own group.
QString fullText(const QVariant& paniere, const QVariant& nome, const QVariant& tipo) {
    // For example, Paniere "MIB", Nome "ALFA" and a Null Tipo give "MIB    ALFA    ( )".
    return shown(paniere) + QStringLiteral("    ") + shown(nome) + QStringLiteral("    (") + shown(tipo) +
           QStringLiteral(")");
}

int securityImage(const QVariant& flagTrading, int plain) {
    // A nonzero FlagTrading overrides the group's picture, so a flagged share under a basket shows
    // Trading, not Share.
    return flagTrading.toInt() != 0 ? ChooserImage::Trading : plain;
}

// Runs a read-only statement with its values bound; false when it cannot run.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
    // Every query here is read once, from top to bottom.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    // Values are bound in order, one for each "?" in `sql`.
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

// The order of this select list must match SecurityColumn, because q.value(Nome) reads position 2.
const QString kSecurities = QStringLiteral(
    "SELECT Titoli.Tipo, Titoli.Paniere, Titoli.Nome, Titoli.RN, Titoli.FlagTrading FROM Titoli ");
enum SecurityColumn { Tipo, Paniere, Nome, RN, FlagTrading };

class Builder {
public:
    explicit Builder(QSqlDatabase db) : db_(std::move(db)) {}

    void group(const QString& parent, const QString& key, const QString& text, int image) {
        // The fifth field is the security number that security nodes carry; for a group it is 0.
        nodes_.append({parent, key, text, image, 0});
    }

    // One group of securities, each shown by `text` with the picture `plain` unless flagged.
    template <class TextOf>
    void securities(const QString& parent, const QString& condition, const QVariantList& values, int plain,
                    TextOf textOf) {
        QSqlQuery q(db_);
        // `condition` is appended to kSecurities, so it must begin with WHERE.
        if (!run(q, kSecurities + condition, values))
            return;
        while (q.next())
            nodes_.append({parent, QString(), textOf(q), securityImage(q.value(FlagTrading), plain),
                           q.value(RN).toInt(), q.value(Nome).toString().trimmed()});
    }

    // The baskets of one kind, each followed by its securities.
    void baskets(const QString& parent, const QString& prefix, const QString& kind, int plain) {
        QSqlQuery q(db_);
        if (!run(q,
                 QStringLiteral("SELECT Titoli.Paniere, Titoli.Tipo FROM Titoli GROUP BY Titoli.Paniere, "
                                "Titoli.Tipo HAVING UPPER(Titoli.Tipo) = ? ORDER BY Titoli.Paniere"),
                 {kind}))
            return;
        // Baskets are numbered in query order, so with prefix "ar" the first is "ar1" and the
        // second "ar2". SQLite sorts Null first in ascending order.
        int number = 0;
        while (q.next()) {
            const QVariant basket = q.value(0);
            const QString key = prefix + QString::number(++number);
            // The securities without a basket (Null) have a node of their own, so that they can
            // be picked like any other; `IS` matches them, and nothing with "" or blanks.
            group(parent, key, basket.isNull() ? QString::fromLatin1(kNoBasket) : basket.toString(),
                  ChooserImage::OpenGroup);
            securities(
                key,
                QStringLiteral("WHERE Titoli.Paniere IS ? AND UPPER(Titoli.Tipo) = ? ORDER BY Titoli.Nome"),
                {basket, kind}, plain,
                [](const QSqlQuery& s) { return shown(s.value(Nome)); });
        }
    }

    // The securities of a portfolio or of the trading list, with their basket and kind.
    void listed(const QString& parent, const QString& sql, const QVariantList& values, int plain,
                int rnColumn, int paniere, int nome, int tipo, int flag) {
        QSqlQuery q(db_);
        if (!run(q, sql, values))
            return;
        while (q.next())
            nodes_.append({parent, QString(), fullText(q.value(paniere), q.value(nome), q.value(tipo)),
                           securityImage(q.value(flag), plain), q.value(rnColumn).toInt(),
                           q.value(nome).toString().trimmed()});
    }

    // Moves the nodes out and leaves the Builder empty, so call it once, after the last group.
    QList<ChooserNode> take() { return std::move(nodes_); }

private:
    QSqlDatabase db_;
    QList<ChooserNode> nodes_;
};

QString nameOnly(const QSqlQuery& q) {
    // Used for indices and currencies, which are shown by name alone, with no basket or kind.
    return shown(q.value(Nome));
}
} // namespace

QList<ChooserNode> BuildChooserTree(QSqlDatabase db, qint32 activePortfolioRN) {
    using namespace ChooserImage;
    Builder b(db);

    // The active portfolio's members come first and follow TitoliPortafoglio.NP, the list position
    // stored with each membership.
    b.group({}, QStringLiteral("p"), QStringLiteral("Titoli del Portafoglio Corrente"), SpecialGroup);
    b.listed(QStringLiteral("p"),
             QStringLiteral("SELECT TitoliPortafoglio.RNTitolo, Titoli.Paniere, Titoli.Nome, Titoli.Tipo, "
                            "Titoli.FlagTrading FROM Titoli INNER JOIN TitoliPortafoglio ON Titoli.RN = "
                            "TitoliPortafoglio.RNTitolo WHERE TitoliPortafoglio.RNPortafoglio = ? "
                            "ORDER BY TitoliPortafoglio.NP"),
             {activePortfolioRN}, Share, 0, 1, 2, 3, 4);

    b.group({}, QStringLiteral("a"), QStringLiteral("Titoli"), ClosedGroup);
    // Shares are grouped under basket nodes keyed "ar1", "ar2", and so on.
    b.baskets(QStringLiteral("a"), QStringLiteral("ar"), QStringLiteral("TITOLO"), Share);

    b.group({}, QStringLiteral("i"), QStringLiteral("Indici"), ClosedGroup);
    b.securities(QStringLiteral("i"),
                 QStringLiteral("WHERE UPPER(Titoli.Tipo) = 'INDICE' ORDER BY Titoli.Nome, Titoli.Paniere"),
                 {}, Index, nameOnly);

    b.group({}, QStringLiteral("v"), QStringLiteral("Valute"), ClosedGroup);
    b.securities(QStringLiteral("v"),
                 QStringLiteral("WHERE Titoli.Tipo = 'VALUTA' ORDER BY Titoli.Nome, Titoli.Paniere"), {},
                 Currency, nameOnly);

    b.group({}, QStringLiteral("f"), QStringLiteral("Fondi Comuni"), ClosedGroup);
    // Funds are listed twice: alphabetically under "fa" here, and by basket under "ft" below.
    b.group(QStringLiteral("f"), QStringLiteral("fa"), QStringLiteral("Elenco Alfabetico"), ClosedGroup);
    b.securities(QStringLiteral("fa"),
                 QStringLiteral("WHERE UPPER(Titoli.Tipo) = 'FONDO' ORDER BY Titoli.Nome, Titoli.Paniere"),
                 {}, Fund, [](const QSqlQuery& q) {
                     // For example, Nome "BETA" with a Null Paniere gives "BETA       ( )".
                     return shown(q.value(Nome)) + QStringLiteral("       (") + shown(q.value(Paniere)) +
                            QStringLiteral(")");
                 });
    b.group(QStringLiteral("f"), QStringLiteral("ft"), QStringLiteral("Elenco Tipologie"), OpenGroup);
    // Fund basket keys are "if1", "if2", and so on, so they never clash with the share baskets'
    // "ar" keys.
    b.baskets(QStringLiteral("ft"), QStringLiteral("if"), QStringLiteral("FONDO"), Fund);

    b.group({}, QStringLiteral("trad"), QStringLiteral("Tutti i Titoli con Flag per il Trading"),
            SpecialGroup);
    // Reads RN from Titoli into column 0, the same layout as the portfolio query, so the same
    // positions 0 to 4 apply.
    b.listed(QStringLiteral("trad"),
             QStringLiteral(
                 "SELECT Titoli.RN, Titoli.Paniere, Titoli.Nome, Titoli.Tipo, Titoli.FlagTrading FROM "
                 "Titoli WHERE Titoli.FlagTrading <> 0 ORDER BY Titoli.Tipo, Titoli.Paniere, Titoli.Nome"),
             {}, Trading, 0, 1, 2, 3, 4);
    return b.take();
}

bool ChooserGroupShowsState(const QString& key) {
    // Only these four top-level groups qualify; "a", "trad", "fa", "ft" and every basket key
    // return false.
    return key == QLatin1String("p") || key == QLatin1String("i") || key == QLatin1String("f") ||
           key == QLatin1String("v");
}
