// The rows the chooser writes for its callers: purchases (codes 20 and 22) and stop-loss or
// take-profit levels (code 21).

#include "archive/chooserreturn.h"
#include "archivefixture.h"
#include "core/leveloperator.h"
#include "core/lockwait.h"
#include "core/numbertext.h"
#include "support/copyatstatement.h"
#include "support/lockholder.h"

#include <cmath>

namespace {
// The one day prepare gives a close quote; purchase_data dates a purchase on it and on the day
// after, which has none, and the refusal texts below show it as day/month/year.
const QDate kDay(2020, 3, 2);

// Every test here starts from this: security 4 with one close quote, portfolios 8 and 9, security
// 4 current and the caller code set, so a later Ritorno runs that caller's branch (19 member, 20
// or 22 purchase, 21 level). Tests that need an active portfolio set it afterwards.
void prepare(qint16 code) {
    addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QStringLiteral("Italia"));
    // The portfolio active and the one a list hands over.
    addChooserPortfolio(8, QStringLiteral("Pensione"));
    addChooserPortfolio(9, QStringLiteral("Risparmio"));
    // The close goes in as 12.345, but purchase_data expects double(float(12.345)), so the price
    // that Ritorno reads back for the purchase is held in single precision.
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (4, ?, 12.345)"),
        {kDay.toString(Qt::ISODate)});
    // Ritorno reads both: the security picked and the code that chooses the branch. Each test
    // checks the code is back to 0 afterwards, whatever the outcome.
    MManager::CurrentSecurityRN = 4;
    MManager::ChooserCallerCode = code;
}

// The column order fixes the indices the tests read: 0 is Data, 1 RNPortafoglio, 5 Importo, 6
// Quote, 7 ValQuota. numberBoxes reads Quote at index 6 and Data at index 0.
QList<QVariantList> purchases() {
    return rows(QStringLiteral(
        "SELECT Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, Quote, ValQuota, DtQuota, "
        "RNOperazione, "
        "DtAcquisto, TipoAcquisto, SpeseIn, CommissioneIn, SpeseSwitch, SpeseOut, CommissioneOut1, "
        "CommissioneOut2, CommissioneOut3 FROM Operazioni"));
}
// Index 1 is the operator and index 2 the value, as numberBoxes reads them; every expected row has
// Attivo -1 and Scattato 0.
QList<QVariantList> levels() {
    return rows(QStringLiteral("SELECT RNTitolo, Tipo, Valore, Note, Attivo, Scattato FROM SLeTP"));
}
} // namespace

class TestChooserReturn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the caller code, the date the picker answers, the text typed in the units
    // box, the units it should read as, and the price expected in ValQuota.
    void purchase_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("quote");
        QTest::addColumn<double>("price");
        // Cast through float so the exact comparison matches the single-precision close that is
        // stored.
        const double close = double(float(12.345));
        QTest::newRow("from the operations list") << 20 << kDay << "12.5" << 12.5 << close;
        QTest::newRow("from the main window") << 22 << kDay << "12.5" << 12.5 << close;
        // An empty units box reads as 0 units, so the row is still stored, with Importo 0 × close
        // = 0.
        QTest::newRow("empty answer reads 0") << 22 << kDay << "" << 0.0 << close;
        // The box text " 3e1 " reads as 30, with blanks trimmed and the exponent accepted. The day
        // has no close, so the price is 0 and Importo is 0 × 30 = 0, yet DtQuota is still that
        // day.
        QTest::newRow("day without a quote") << 22 << kDay.addDays(1) << " 3e1 " << 30.0 << 0.0;
    }
    // Code 20 stores the purchase in the portfolio the list handed over (9). Code 22 stores it in
    // the active one (8). Importo is price × units: for 12.5 units at the 12.345 close it is about
    // 154.31.
    void purchase() {
        QFETCH(int, code);
        QFETCH(QDate, day);
        QFETCH(QString, units);
        QFETCH(double, quote);
        QFETCH(double, price);
        ArchiveFixture f;
        prepare(qint16(code));
        // The list hands over its portfolio; the active one has changed meanwhile.
        MManager::ActivePortfolioRN = 8;
        if (code == 20)
            MManager::ChooserListedPortfolioRN = 9;
        DatePickerStandIn::answer = day;
        f.home.dialogs().expectInput(units);
        Ritorno();
        const QString d = day.toString(Qt::ISODate);
        const QList<QVariantList> expected = {{d, code == 20 ? 9 : 8, 4, "A", "ACQUISTO QUOTE", price * quote,
                                               quote, price, d, 0, d, "NO LOAD", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                               0.0}};
        QCOMPARE(purchases(), expected);
        // Both purchase codes open the date picker with code 22, and it opens on the fixture
        // clock's today, not on the quote's day.
        QCOMPARE(DatePickerStandIn::codeSeen, qint16(22));
        QCOMPARE(DatePickerStandIn::targetSeen, QVariant(f.home.clock().today())); // it opens on today
        QCOMPARE(MManager::ChooserCallerCode, 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The first Ritorno has no date queued and no input queued. The picker shows once and the
    // units box never opens. The second Ritorno gets a date and then a cancelled units box.
    void cancelledPurchaseStoresNothing() {
        ArchiveFixture f;
        prepare(22);
        MManager::ActivePortfolioRN = 8;
        // The date picker cancelled: no units are asked.
        Ritorno();
        QCOMPARE(DatePickerStandIn::shown, 1);
        // The units box cancelled.
        MManager::ChooserCallerCode = 22;
        DatePickerStandIn::answer = kDay;
        f.home.dialogs().expectInput(std::nullopt);
        Ritorno();
        QVERIFY(purchases().isEmpty());
        QCOMPARE(MManager::ChooserCallerCode, 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy holds the file for writing: each row the return would store is refused by name, and
    // nothing is stored.
    void refusedWritesNameWhatWasNotStored_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("table");
        // The purchase answer is typed with a decimal comma, "12,5", and the refusal names it as
        // 12.5 with a point. The level's three answers are operator, value and note. The member
        // branch asks nothing.
        QTest::newRow("purchase") << 22 << QStringList{"12,5"}
                                  << "l'acquisto di 12.5 quote di Mib30 del 02/03/2020" << "Operazioni";
        QTest::newRow("level") << 21 << QStringList{"<=", "101.25", "rottura"}
                               << "il nuovo SL o TP di Mib30 (<= 101.25)" << "SLeTP";
        QTest::newRow("member") << 19 << QStringList{} << "l'aggiunta di Mib30 ai titoli del portafoglio"
                                << "TitoliPortafoglio";
    }
    // The other copy's lock leaves the picked security readable but refuses the write.
    // SetLockWaitTime bounds how long the store waits before it gives up and names the row it
    // could not store.
    void refusedWritesNameWhatWasNotStored() {
        QFETCH(int, code);
        QFETCH(QStringList, answers);
        QFETCH(QString, what);
        QFETCH(QString, table);
        ArchiveFixture f;
        prepare(qint16(code));
        MManager::ActivePortfolioRN = 8;
        DatePickerStandIn::answer = kDay;
        for (const QString& a : answers)
            f.home.dialogs().expectInput(a);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            // Ritorno answers true here although nothing is stored. The false answers below come
            // from picks that could not be read or that are gone.
            QVERIFY(Ritorno());
        }
        QCOMPARE(f.home.dialogs().shown.last().text, QStringLiteral("Errore: ") + StoreRefusedText(what));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).value(0).toInt(), 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the security picked, or the portfolio, while the user answers the boxes:
    // the file refuses the row, nothing is stored, the message names what went and what was not
    // stored, and the caller's part does not run; a security gone leaves none current, the active
    // portfolio gone none active.
    void ownerGoneMeanwhile_data() {
        // CopyAtStatement runs the deletion as another copy when this copy reaches the statement
        // that begins with write. So the owner goes after every box has been answered and just
        // before the row is inserted.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QByteArray>("write");
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("table");
        const QString security = QStringLiteral("DELETE FROM Titoli WHERE RN = 4");
        const QString purchase = QStringLiteral("l'acquisto di 12.5 quote di Mib30 del 02/03/2020.");
        const QString member = QStringLiteral("l'aggiunta di Mib30 ai titoli del portafoglio.");
        const QString titolo =
            QStringLiteral("il titolo Mib30 non è più nell'archivio: non è stato possibile memorizzare ");
        QTest::newRow("purchase, security")
            << 22 << QStringList{"12,5"} << QByteArray("INSERT INTO Operazioni") << security
            << titolo + purchase << "Operazioni";
        QTest::newRow("purchase, portfolio")
            << 22 << QStringList{"12,5"} << QByteArray("INSERT INTO Operazioni")
            << QStringLiteral("DELETE FROM Portafogli WHERE RN = 8")
            << QStringLiteral(
                   "il portafoglio Pensione non è più nell'archivio: non è stato possibile memorizzare ") +
                   purchase
            << "Operazioni";
        QTest::newRow("level, security")
            << 21 << QStringList{"<=", "101.25", "rottura"} << QByteArray("INSERT INTO SLeTP") << security
            << titolo + QStringLiteral("il nuovo SL o TP di Mib30 (<= 101.25).") << "SLeTP";
        QTest::newRow("member, security")
            << 19 << QStringList{} << QByteArray("INSERT INTO TitoliPortafoglio") << security
            << titolo + member << "TitoliPortafoglio";
        // Code 19 stores into the list's portfolio 9, so deleting 9, and not the active portfolio
        // 8, is what refuses the member.
        QTest::newRow("member, portfolio of the list")
            << 19 << QStringList{} << QByteArray("INSERT INTO TitoliPortafoglio")
            << QStringLiteral("DELETE FROM Portafogli WHERE RN = 9")
            << QStringLiteral(
                   "il portafoglio Risparmio non è più nell'archivio: non è stato possibile memorizzare ") +
                   member
            << "TitoliPortafoglio";
    }
    void ownerGoneMeanwhile() {
        QFETCH(int, code);
        QFETCH(QStringList, answers);
        QFETCH(QByteArray, write);
        QFETCH(QString, deletion);
        QFETCH(QString, told);
        QFETCH(QString, table);
        ArchiveFixture f;
        prepare(qint16(code));
        MManager::ActivePortfolioRN = 8;
        if (code == 19)
            MManager::ChooserListedPortfolioRN = 9;
        int callersPart = 0;
        QObject caller;
        RegisterChooserReturn(qint16(code), &caller, [&] { ++callersPart; });
        DatePickerStandIn::answer = kDay;
        for (const QString& a : answers)
            f.home.dialogs().expectInput(a);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            CopyAtStatement other(DataDatabase(), MManager::DataDatabasePath, write, {deletion});
            QVERIFY(Ritorno());
            // ran() confirms that the deletion really ran at the write, so the refusal comes from
            // the missing owner and not from a lock.
            QVERIFY(other.ran());
        }
        QCOMPARE(f.home.dialogs().shown.last().text, QStringLiteral("Errore: ") + told);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).value(0).toInt(), 0);
        QCOMPARE(callersPart, 0);
        // The active portfolio gone is active no more; a list's other portfolio gone leaves it active.
        QCOMPARE(MManager::ActivePortfolioRN, deletion.endsWith(QLatin1String("RN = 8")) ? 0 : 8);
        QCOMPARE(MManager::CurrentSecurityRN, deletion.contains(QLatin1String("Titoli")) ? 0 : 4);
        QCOMPARE(MManager::ChooserCallerCode, 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Held whole, the picked security cannot be read: the pick is cancelled, with a message, before
    // anything is asked or stored.
    void aPickItCannotReadStoresNothing() {
        ArchiveFixture f;
        prepare(22);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            QVERIFY(!Ritorno());
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LockRefusalText() +
                     QStringLiteral(": non è stato possibile leggere il titolo scelto, e la scelta è stata annullata."));
        QCOMPARE(DatePickerStandIn::shown, 0);
        QCOMPARE(MManager::CurrentSecurityRN, 0);
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QVERIFY(purchases().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The row is what levels() returns. Operator, value and note are trimmed. An empty value reads
    // 0 and an empty note is stored as a single blank. The value is held in single precision, so
    // 0.1 comes back as double(0.1f).
    void level_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QVariantList>("row");
        QTest::newRow("trimmed") << " >= "
                                 << " 101.25 "
                                 << "  rottura  " << QVariantList{4, ">=", 101.25, "rottura", -1, 0};
        QTest::newRow("empty value and note") << "<"
                                              << ""
                                              << "" << QVariantList{4, "<", 0.0, " ", -1, 0};
        QTest::newRow("single precision") << ">"
                                          << "0.1"
                                          << "x" << QVariantList{4, ">", double(0.1f), "x", -1, 0};
    }
    // The level boxes are asked in order: operator, value, note. No date picker is shown for code
    // 21.
    void level() {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, note);
        QFETCH(QVariantList, row);
        ArchiveFixture f;
        prepare(21);
        f.home.dialogs().expectInput(op);
        f.home.dialogs().expectInput(value);
        f.home.dialogs().expectInput(note);
        Ritorno();
        QCOMPARE(levels(), QList<QVariantList>{row});
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The two number boxes with a word, a decimal comma, an empty answer and Cancel: a word is
    // refused by name and asked again, offered to be mended, with the security, the date and the
    // operator kept; the other answers keep their meaning.
    void numberBoxes_data() {
        QTest::addColumn<bool>("units"); // the units of a purchase, else the value of a level
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<QVariant>("stored"); // the number stored, or nothing stored
        QTest::addColumn<QString>("refusal");
        using A = QList<std::optional<QString>>;
        const QString units = QStringLiteral("\"dieci\" non è un numero !!!   Digitare il numero delle Quote da "
                                             "acquistare, ad esempio 12.5 o 12,5.");
        const QString value = QStringLiteral("\"dieci\" non è un numero !!!   Digitare il valore a cui deve "
                                             "intervenire il Segnale, ad esempio 1.25 o 1,25.");
        for (const bool u : {true, false}) {
            const char* box = u ? "units" : "level";
            QTest::addRow("%s, dieci then 12.5", box)
                << u << A{QStringLiteral("dieci"), QStringLiteral("12.5")} << QVariant(12.5) << (u ? units : value);
            QTest::addRow("%s, dieci then Cancel", box)
                << u << A{QStringLiteral("dieci"), std::nullopt} << QVariant() << (u ? units : value);
            QTest::addRow("%s, 1,5", box) << u << A{QStringLiteral("1,5")} << QVariant(1.5) << QString();
            QTest::addRow("%s, empty", box) << u << A{QString()} << QVariant(0.0) << QString();
            QTest::addRow("%s, Cancel", box) << u << A{std::nullopt} << QVariant() << QString();
        }
    }
    // A level first asks its operator, here "<". Its note box is asked only if a value was
    // accepted, which is why the cancelled rows queue no note.
    void numberBoxes() {
        QFETCH(bool, units);
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(QVariant, stored);
        QFETCH(QString, refusal);
        ArchiveFixture f;
        prepare(units ? 22 : 21);
        MManager::ActivePortfolioRN = 8;
        DatePickerStandIn::answer = kDay;
        if (!units)
            f.home.dialogs().expectInput(QStringLiteral("<"));
        for (const std::optional<QString>& a : answers) {
            f.home.dialogs().expectInput(a);
            // A refusal box is queued only for non-empty text that ReadTypedNumber cannot read.
            // The empty answer reads as 0 and is never refused.
            if (a && ReadTypedNumber(*a) == std::nullopt && !a->isEmpty())
                f.home.dialogs().expectMessage(QMessageBox::Ok);
        }
        if (!units && stored.isValid())
            f.home.dialogs().expectInput(QStringLiteral("nota"));
        Ritorno();
        const QList<QVariantList> got = units ? purchases() : levels();
        if (stored.isValid()) {
            QCOMPARE(got.size(), 1);
            QCOMPARE(got.first().value(units ? 6 : 2).toDouble(), stored.toDouble());
            if (units)
                QCOMPARE(got.first().value(0).toString(), kDay.toString(Qt::ISODate));
            else
                QCOMPARE(got.first().value(1).toString(), QStringLiteral("<"));
        } else {
            QVERIFY(got.isEmpty());
        }
        if (!refusal.isEmpty()) {
            QCOMPARE(f.home.dialogs().shown.last().text, refusal);
            QCOMPARE(f.home.dialogs().shown.last().icon, Dialogs::Icon::Critical);
            // The date was chosen once; the refused answer is offered again.
            QCOMPARE(DatePickerStandIn::shown, units ? 1 : 0);
            // For a level, input 0 was the operator box, hence the offset 1. The first number box
            // opens on "0" and the repeat opens on the refused "dieci".
            QCOMPARE(f.home.dialogs().inputDefaults.mid(units ? 0 : 1, 2),
                     (QStringList{QStringLiteral("0"), QStringLiteral("dieci")}));
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A level single precision cannot hold (beyond its range, or not 0 but held as 0) is refused
    // with its message and asked again; the operator stays.
    void levelSingleCannotHold() {
        ArchiveFixture f;
        prepare(21);
        f.home.dialogs().expectInput(QStringLiteral("<"));
        for (const char* refused : {"1e39", "1e-50"}) {
            f.home.dialogs().expectInput(QLatin1String(refused));
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        }
        f.home.dialogs().expectInput(QStringLiteral("25"));
        f.home.dialogs().expectInput(QStringLiteral("nota"));
        Ritorno();
        QCOMPARE(levels(), (QList<QVariantList>{{4, "<", 25.0, "nota", -1, 0}}));
        const QList<Dialogs::Message>& shown = f.home.dialogs().shown;
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QStringLiteral("Valore 1e+39: valore che l'archivio non può contenere"));
        QCOMPARE(shown[1].text, QStringLiteral("Valore 1e-50: valore che l'archivio non può contenere"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A mistyped operator is refused and asked again, offered to be mended; the level is then made
    // with the operator typed next.
    void mistypedOperatorAskedAgain() {
        ArchiveFixture f;
        prepare(21);
        f.home.dialogs().expectInput(QStringLiteral("=<"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        for (const char* answer : {"<=", "5", "nota"})
            f.home.dialogs().expectInput(QLatin1String(answer));
        QVERIFY(Ritorno());
        QCOMPARE(levels(), (QList<QVariantList>{{4, "<=", 5.0, "nota", -1, 0}}));
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.first().text, QString::fromLatin1(LevelOperatorRefusal));
        QCOMPARE(f.home.dialogs().inputDefaults.mid(0, 2), (QStringList{QStringLiteral("<="), QStringLiteral("=<")}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void levelNotStored_data() {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("refused");
        using A = QList<std::optional<QString>>;
        // A refused operator brings one message after the first answer and then the box again.
        // Cancelling that box, or any later box, stores no level and still spends the caller code.
        QTest::newRow("=< refused, then cancelled") << A{QStringLiteral("=<"), std::nullopt} << true;
        QTest::newRow("blank operator refused, then cancelled") << A{QString(), std::nullopt} << true;
        QTest::newRow("operator cancelled") << A{std::nullopt} << false;
        QTest::newRow("value cancelled") << A{QStringLiteral("<="), std::nullopt} << false;
        QTest::newRow("note cancelled")
            << A{QStringLiteral("<="), QStringLiteral("5"), std::nullopt} << false;
    }
    void levelNotStored() {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, refused);
        ArchiveFixture f;
        prepare(21);
        for (const std::optional<QString>& a : answers) {
            f.home.dialogs().expectInput(a);
            // The message is queued only after the first answer, the refused operator. Later
            // answers get no message.
            if (refused && a == answers.first())
                f.home.dialogs().expectMessage(QMessageBox::Ok);
        }
        Ritorno();
        QVERIFY(levels().isEmpty());
        QCOMPARE(MManager::ChooserCallerCode, 0);
        if (refused) {
            const Dialogs::Message& m = f.home.dialogs().shown.last();
            QCOMPARE(m.text, QStringLiteral("Operatore non valido: usare <, <=, > o >="));
            QCOMPARE(m.icon, Dialogs::Icon::Critical);
        }
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestChooserReturn)
#include "tst_chooserreturn.moc"
