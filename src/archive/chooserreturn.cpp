#include "archive/chooserreturn.h"
#include "archive/securitycard.h"
#include "core/activeportfolio.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/leveloperator.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/numbertext.h"
#include "core/quotechanges.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/typeddate.h"
#include "core/windowregistry.h"

#include <QDialog>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QString storedDate(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// How a row of the pick ended: stored (or given up by the user), refused, or refused because the
// security picked is no longer in the archive (another copy deleted it since the pick was read).
enum class Outcome { Done, Refused, SecurityGone };

// The portfolio a row is written for, as the messages name it; read before the write, as the file
// cannot name it once it is gone.
QString portfolioNamed(qint32 rn) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Nome FROM Portafogli WHERE RN = ?"));
    q.addBindValue(rn);
    QString nome = q.exec() && q.next() ? q.value(0).toString().simplified() : QString();
    if (nome.isEmpty() && rn == MManager::ActivePortfolioRN)
        nome = MManager::ActivePortfolioName.simplified();
    return nome.isEmpty() ? QStringLiteral("il portafoglio") : QStringLiteral("il portafoglio %1").arg(nome);
}

// A refused write names what it did not store, so it can be made again as it was meant; a row
// refused because its security or portfolio is gone names that instead, as nothing can store it.
Outcome reportFailure(const Result& r, const QString& what, const QString& nome,
                      const QString& portfolio = {}) {
    if (r)
        return Outcome::Done;
    const QString notStored = QStringLiteral("non è stato possibile memorizzare %1").arg(what);
    switch (GoneOwnerOf(r)) {
    case GoneOwner::Security:
        ShowError(RecordGoneText(QStringLiteral("il titolo %1").arg(nome), notStored));
        AnnounceChangeFound(nullptr, true); // the windows on it, or walking the archive, learn it too
        return Outcome::SecurityGone;
    case GoneOwner::Portfolio:
        // The active one may be the portfolio gone: it is active no more before the user is told.
        ForgetGoneActivePortfolio();
        ShowError(
            RecordGoneText(portfolio.isEmpty() ? QStringLiteral("il portafoglio") : portfolio, notStored));
        return Outcome::Refused;
    case GoneOwner::None:
        break;
    }
    ShowError(StoreRefusedText(what, r.error()));
    return Outcome::Refused;
}

// The portfolio the caller lists (a list window hands it over with its code), else the active one.
qint32 callersPortfolio() {
    return MManager::ChooserListedPortfolioRN != 0 ? MManager::ChooserListedPortfolioRN
                                                   : MManager::ActivePortfolioRN;
}

std::optional<QDate> askPurchaseDate() {
    MManager::CalendarTarget = Seams::clock().today();
    MManager::CalendarCallerCode = 22;
    if (ExecRegisteredWindow(QLatin1String(Names::DatePicker)) != QDialog::Accepted)
        return std::nullopt;
    const QVariant chosen = MManager::CalendarTarget;
    if (chosen.typeId() != QMetaType::QDate || !chosen.toDate().isValid())
        return std::nullopt;
    return chosen.toDate();
}

// Asks for a number until the answer is one, empty or cancelled: an answer that is no number is
// refused and offered again to be mended, so that what was chosen before it is not lost.
NumberAnswer askNumber(const QString& prompt, const QString& title, const QString& expected) {
    QString proposed = QStringLiteral("0");
    for (;;) {
        const std::optional<QString> typed = Seams::dialogs().inputBox(prompt, title, proposed);
        const NumberAnswer answer = ReadNumberAnswer(typed, expected);
        if (answer.kind != NumberAnswer::Refused)
            return answer;
        proposed = *typed;
    }
}

// A refused purchase is told, naming it; a cancel stores nothing and is no refusal.
Outcome purchase(const QString& nome) {
    const std::optional<QDate> day = askPurchaseDate();
    if (!day)
        return Outcome::Done;
    Purchase p;
    p.date = *day;
    p.portfolioRN = callersPortfolio();
    const QString portfolio = portfolioNamed(p.portfolioRN);
    p.securityRN = MManager::CurrentSecurityRN;
    {
        // A price that could not be read is no price of 0.
        QString failure;
        p.unitPrice = PurchaseUnitPrice(DataDatabase(), p.securityRN, p.date, &failure);
        if (!failure.isEmpty()) {
            ShowError(StoreRefusedText(PurchaseName(nome, p.date), failure));
            return Outcome::Refused;
        }
    }
    const NumberAnswer units = askNumber(
        QStringLiteral("Digita il numero delle Quote da acquistare (usare il punto o la virgola come separatore "
                       "decimale):"),
        QStringLiteral("Creazione nuova Operazione di Acquisto ..."),
        QStringLiteral("il numero delle Quote da acquistare, ad esempio 12.5 o 12,5"));
    if (units.kind == NumberAnswer::Cancelled)
        return Outcome::Done;
    p.units = units.value; // an empty answer buys 0 units
    const Result recorded = RecordPurchase(DataDatabase(), p);
    // Bought from the main window's entry, the open list of purchases shows it; a list that asked for
    // it (handing over its portfolio) reads it itself.
    if (recorded && MManager::ChooserListedPortfolioRN == 0)
        AnnounceRowsChanged({QStringLiteral("Operazioni")});
    return reportFailure(recorded, PurchaseName(nome, p.date, p.units), nome, portfolio);
}

// A refused level is told, naming it; a cancel stores nothing and is no refusal.
Outcome level(const QString& nome) {
    const QString title = QStringLiteral("Creazione nuovo SL o TP ...");
    // A mistyped operator is refused and offered again to be mended, as a mistyped value is.
    std::optional<QString> op;
    for (QString proposed = QStringLiteral("<="); !op;) {
        const std::optional<QString> typed = Seams::dialogs().inputBox(
            QStringLiteral("Digita il tipo di Segnale (<=, <, >=, >) :"), title, proposed);
        if (!typed)
            return Outcome::Done;
        op = LevelOperator(*typed);
        if (!op) {
            ShowRefusal(QLatin1String(LevelOperatorRefusal));
            proposed = *typed;
        }
    }
    NumberAnswer value;
    for (;;) {
        value = askNumber(
            QStringLiteral("Digita il valore a cui deve intervenire il Segnale (usare il punto o la virgola come "
                           "separatore decimale):"),
            title, QStringLiteral("il valore a cui deve intervenire il Segnale, ad esempio 1.25 o 1,25"));
        if (value.kind == NumberAnswer::Cancelled)
            return Outcome::Done;
        // The level is stored in single precision, as the level grids keep it.
        if (HeldInSingle(value.value))
            break;
        ShowRefusal(NotHeldInSingleText(QStringLiteral("Valore"), value.value));
    }
    const std::optional<QString> note =
        Seams::dialogs().inputBox(QStringLiteral("Digita una annotazione al Segnale :"), title, QString());
    if (!note)
        return Outcome::Done;
    const auto stored = static_cast<float>(value.value);
    return reportFailure(
        AddLevel(DataDatabase(), MManager::CurrentSecurityRN, *op, stored, *note),
        QStringLiteral("il nuovo SL o TP di %1 (%2 %3)").arg(nome, *op, SingleText(stored, QLocale::c())),
        nome);
}

Outcome addMember(const QString& nome) {
    const qint32 portfolioRN = callersPortfolio();
    // One more than the rows the caller's list shows, as the list numbers them.
    return reportFailure(AddPortfolioMember(DataDatabase(), portfolioRN, MManager::CurrentSecurityRN,
                                            MManager::ChooserListedRows + 1),
                         QStringLiteral("l'aggiunta di %1 ai titoli del portafoglio").arg(nome), nome,
                         portfolioNamed(portfolioRN));
}

// What a pick whose security could not be read says.
QString pickRefusedText(const QString& failure) {
    return failure + QStringLiteral(": non è stato possibile leggere il titolo scelto, e la scelta è stata annullata.");
}
} // namespace

std::optional<PickedSecurity> ReadPickedSecurity(QSqlDatabase db, qint32 securityRN, QString* failure) {
    const std::optional<ArchiveSecurity> row = ReadArchiveSecurity(db, securityRN, failure);
    if (!row)
        return std::nullopt;
    const auto shown = [](const QString& field) { return field.isNull() ? QStringLiteral(" ") : field; };
    PickedSecurity picked;
    picked.text = shown(row->paniere) + QStringLiteral("    ") + shown(row->nome) + QStringLiteral("    (") +
                  shown(row->tipo) + QStringLiteral(")");
    picked.nome = row->nome.trimmed();
    if (picked.nome.isEmpty())
        picked.nome = picked.text.simplified();
    return picked;
}

Result AddPortfolioMember(QSqlDatabase db, qint32 portfolioRN, qint32 securityRN, qint32 np) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (?, ?, ?)"));
    q.addBindValue(portfolioRN);
    q.addBindValue(np);
    q.addBindValue(securityRN);
    return RunStatement(q);
}

float PurchaseUnitPrice(QSqlDatabase db, qint32 securityRN, const QDate& day, QString* failure) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Chiusura FROM Valori WHERE Data = ? AND RNTitolo = ?"));
    if (const Result r = RunStatement(q, {storedDate(day), securityRN}); !r) {
        *failure = r.error();
        return 0.0f;
    }
    return q.next() ? static_cast<float>(q.value(0).toDouble()) : 0.0f;
}

Result RecordPurchase(QSqlDatabase db, const Purchase& p) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO Operazioni (Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, Quote, ValQuota, "
        "DtQuota, RNOperazione, DtAcquisto, TipoAcquisto, SpeseIn, CommissioneIn, SpeseSwitch, SpeseOut, "
        "CommissioneOut1, CommissioneOut2, CommissioneOut3) "
        "VALUES (?, ?, ?, 'A', 'ACQUISTO QUOTE', ?, ?, ?, ?, 0, ?, 'NO LOAD', 0, 0, 0, 0, 0, 0, 0)"));
    q.addBindValue(storedDate(p.date));
    q.addBindValue(p.portfolioRN);
    q.addBindValue(p.securityRN);
    q.addBindValue(static_cast<double>(p.unitPrice) * p.units);
    q.addBindValue(p.units);
    q.addBindValue(static_cast<double>(p.unitPrice));
    q.addBindValue(storedDate(p.date));
    q.addBindValue(storedDate(p.date));
    return RunStatement(q);
}

Result AddLevel(QSqlDatabase db, qint32 securityRN, const QString& op, float value, const QString& note) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Note, Attivo, Scattato) VALUES (?, ?, ?, ?, -1, 0)"));
    q.addBindValue(securityRN);
    q.addBindValue(ValueOrSpace(op));
    q.addBindValue(static_cast<double>(value));
    q.addBindValue(ValueOrSpace(note));
    return RunStatement(q);
}

bool Ritorno(const QString& listedName) {
    const qint16 code = MManager::ChooserCallerCode;
    QString failure;
    const std::optional<PickedSecurity> picked =
        ReadPickedSecurity(DataDatabase(), MManager::CurrentSecurityRN, &failure);
    if (!failure.isEmpty()) {
        // Nothing of the pick happens: no row is stored and the caller's window stays where it was.
        ShowError(pickRefusedText(failure));
        MManager::CurrentSecurityRN = 0;
    } else if (!picked) {
        // Another copy deleted it since the tree was read: no pick, and the tree offers it no more.
        ShowError(RecordGoneText(listedName.trimmed().isEmpty() ? QStringLiteral("il titolo")
                                                                : QStringLiteral("il titolo %1").arg(listedName.trimmed()),
                                 QStringLiteral("la scelta è stata annullata")));
        MManager::CurrentSecurityRN = 0;
        AnnounceChangeFound(nullptr, true); // the windows on it, or walking the archive, learn it too
    } else {
        MManager::ChosenSecurityText = picked->text;
        Outcome outcome = Outcome::Done;
        switch (code) {
        case 19:
            outcome = addMember(picked->nome);
            break;
        case 20:
        case 22:
            outcome = purchase(picked->nome);
            break;
        case 21:
            outcome = level(picked->nome);
            break;
        default:
            break;
        }
        const bool stored = outcome == Outcome::Done;
        // A security that went while the user typed is no pick: nothing is current for it.
        if (outcome == Outcome::SecurityGone)
            MManager::CurrentSecurityRN = 0;
        // The caller's own part (filling its boxes, moving or refreshing its list); after a refused row
        // there is nothing new to show, and reading the list again would only wait once more.
        if (code != 0 && stored)
            WindowRegistry::runCommand(ChooserReturnCommand(code));
        if (code == 19 && stored) {
            // The new member belongs in the tree at once.
            DiscardSecurityChooser();
            LoadSecurityChooser();
        }
    }
    MManager::ChooserCallerCode = 0;
    MManager::ChooserListedRows = MManager::ChooserListedPortfolioRN = 0;
    return picked.has_value();
}

QString PurchaseName(const QString& nome, const QDate& day, std::optional<double> units) {
    const QString shownDay = day.toString(DayMonthYearFormat);
    return units ? QStringLiteral("l'acquisto di %1 quote di %2 del %3")
                       .arg(QLocale::c().toString(*units, 'g', 15), nome, shownDay)
                 : QStringLiteral("l'acquisto di %1 del %2").arg(nome, shownDay);
}
