#include "archive/chooserreturn.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/leveloperator.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotestore.h"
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

void reportFailure(const Result& r) {
    if (!r)
        ShowError(r.error());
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

// The picked security as a message names it ("Mib 30 Alfa (TITOLO)").
QString chosenSecurity() {
    return MManager::ChosenSecurityText.simplified();
}

// False when the purchase was refused (told, naming it); a cancel stores nothing and is no refusal.
bool purchase() {
    const std::optional<QDate> day = askPurchaseDate();
    if (!day)
        return true;
    Purchase p;
    p.date = *day;
    p.portfolioRN = callersPortfolio();
    p.securityRN = MManager::CurrentSecurityRN;
    p.unitPrice = PurchaseUnitPrice(DataDatabase(), p.securityRN, p.date);
    const NumberAnswer units = askNumber(
        QStringLiteral("Digita il numero delle Quote da acquistare (usare il punto o la virgola come separatore "
                       "decimale):"),
        QStringLiteral("Creazione nuova Operazione di Acquisto ..."),
        QStringLiteral("il numero delle Quote da acquistare, ad esempio 12.5 o 12,5"));
    if (units.kind == NumberAnswer::Cancelled)
        return true;
    p.units = units.value; // an empty answer buys 0 units
    if (const Result r = RecordPurchase(DataDatabase(), p); !r) {
        // What was typed is in the message, so the purchase can be made again as it was meant.
        ShowError(r.error() + QStringLiteral(": l'acquisto di %1 quote di %2 del %3 non è stato memorizzato")
                                  .arg(QLocale().toString(p.units, 'g', 15), chosenSecurity(),
                                       p.date.toString(DayMonthYearFormat)));
        return false;
    }
    return true;
}

void level() {
    const QString title = QStringLiteral("Creazione nuovo SL o TP ...");
    const std::optional<QString> typed = Seams::dialogs().inputBox(
        QStringLiteral("Digita il tipo di Segnale (<=, <, >=, >) :"), title, QStringLiteral("<="));
    if (!typed)
        return;
    const std::optional<QString> op = LevelOperator(*typed);
    if (!op) {
        ShowRefusal(QLatin1String(LevelOperatorRefusal));
        return;
    }
    NumberAnswer value;
    for (;;) {
        value = askNumber(
            QStringLiteral("Digita il valore a cui deve intervenire il Segnale (usare il punto o la virgola come "
                           "separatore decimale):"),
            title, QStringLiteral("il valore a cui deve intervenire il Segnale, ad esempio 1.25 o 1,25"));
        if (value.kind == NumberAnswer::Cancelled)
            return;
        // The level is stored in single precision, as the level grids keep it.
        if (HeldInSingle(value.value))
            break;
        ShowRefusal(NotHeldInSingleText(QStringLiteral("Valore"), value.value));
    }
    const std::optional<QString> note =
        Seams::dialogs().inputBox(QStringLiteral("Digita una annotazione al Segnale :"), title, QString());
    if (!note)
        return;
    reportFailure(AddLevel(DataDatabase(), MManager::CurrentSecurityRN, *op,
                           static_cast<float>(value.value), *note));
}

// False when the member was refused (told, naming it).
bool addMember() {
    // One more than the rows the caller's list shows, as the list numbers them.
    if (const Result r = AddPortfolioMember(DataDatabase(), callersPortfolio(), MManager::CurrentSecurityRN,
                                            MManager::ChooserListedRows + 1);
        !r) {
        ShowError(
            r.error() +
            QStringLiteral(": %1 non è stato aggiunto alla lista del Portafoglio").arg(chosenSecurity()));
        return false;
    }
    return true;
}
} // namespace

std::optional<QString> SecurityDisplayText(QSqlDatabase db, qint32 securityRN) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Paniere, Nome, Tipo FROM Titoli WHERE RN = ?"));
    q.addBindValue(securityRN);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const auto shown = [&](int i) {
        return q.value(i).isNull() ? QStringLiteral(" ") : q.value(i).toString();
    };
    return shown(0) + QStringLiteral("    ") + shown(1) + QStringLiteral("    (") + shown(2) +
           QStringLiteral(")");
}

Result AddPortfolioMember(QSqlDatabase db, qint32 portfolioRN, qint32 securityRN, qint32 np) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (?, ?, ?)"));
    q.addBindValue(portfolioRN);
    q.addBindValue(np);
    q.addBindValue(securityRN);
    return RunStatement(q);
}

float PurchaseUnitPrice(QSqlDatabase db, qint32 securityRN, const QDate& day) {
    const std::optional<StoredQuote> quote = FindQuote(db, securityRN, day);
    return quote ? static_cast<float>(quote->Chiusura) : 0.0f;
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

void Ritorno() {
    const qint16 code = MManager::ChooserCallerCode;
    if (const std::optional<QString> text =
            SecurityDisplayText(DataDatabase(), MManager::CurrentSecurityRN)) {
        MManager::ChosenSecurityText = *text;
        bool stored = true;
        switch (code) {
        case 19:
            stored = addMember();
            break;
        case 20:
        case 22:
            stored = purchase();
            break;
        case 21:
            level();
            break;
        default:
            break;
        }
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
}
