// The main window's pickers: date picker and its caller codes, quote lookup at a
// date, portfolio opener, user preferences, and the lookup command's flow.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "mainwindow/f_cale.h"
#include "mainwindow/f_open.h"
#include "mainwindow/f_setpr.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/pickers.h"
#include "mainwindow/quotelookup.h"
#include "support/lockholder.h"
#include "support/testsupport.h"
#include "core/lockwait.h"
#include "core/names.h"

#include <QCalendarWidget>
#include <QSqlError>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {
// Passed to QuoteAtDateText so that the expected texts use Italian separators, a dot for thousands
// and a comma for decimals: 9800.125 reads "9.800,125".
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

// Stores one Valori row for security rn on the given day. Because the security insert is OR
// IGNORE, repeated calls for the same rn keep the first stored name and only add quotes. A failed
// QVERIFY2 here records the failure and returns from this helper, not from the calling test.
void addQuote(qint32 rn, const QDate& day, double open, double low, double high, double close, double volume,
              double diff) {
    QSqlQuery security(DataDatabase()); // the file takes quotes of a stored security only
    security.prepare(QStringLiteral("INSERT OR IGNORE INTO Titoli (RN, Nome) VALUES (?, ?)"));
    security.addBindValue(rn);
    // Security 7 is stored as "Titolo 7".
    security.addBindValue(QStringLiteral("Titolo %1").arg(rn));
    QVERIFY2(security.exec(), qPrintable(security.lastError().text()));
    QSqlQuery q(DataDatabase());
    q.prepare(
        QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                       "Differenza) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Binds in the same order as the column list above, so each value must stay at its position.
    // The day is stored through DbDate rather than as a raw QDate.
    for (const QVariant& v : {QVariant(rn), QVariant(DbDate(day)), QVariant(open), QVariant(low),
                              QVariant(high), QVariant(close), QVariant(volume), QVariant(diff)})
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Takes QVariant for name and manager, so a test can store a null name (portfolio 3) or a null
// manager (portfolio 5).
void addPortfolio(qint32 rn, const QVariant& nome, const QVariant& gestore) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("INSERT INTO Portafogli (RN, Nome, Gestore) VALUES (?, ?, ?)"));
    q.addBindValue(rn);
    q.addBindValue(nome);
    q.addBindValue(gestore);
    QVERIFY(q.exec());
}

// Wraps the line edit as a QObject* in a QVariant, the form CalendarTarget holds when the caller
// wants a box. Tests read it back with value<QObject*>().
QVariant boxTarget(QLineEdit* box) {
    return QVariant::fromValue(static_cast<QObject*>(box));
}

// findData gives -1 when no entry carries that RN, and setCurrentIndex(-1) then leaves nothing
// selected.
int indexOfRN(QComboBox* combo, qint32 rn) {
    return combo->findData(rn);
}

// A modal stand-in for a window of another part of the program.
void registerStandIn(const QString& name) {
    // The name is captured by value so the factory still has it after this helper returns. Each
    // call builds a bare QDialog parented to p and named after the window, which is how the
    // WhenModalShows callbacks tell which window opened.
    WindowRegistry::registerWindow(name, [name](QWidget* p) {
        auto* d = new QDialog(p);
        d->setObjectName(name);
        return d;
    });
}

// Reads the Preferenze row in the order FlagIntro, FlagLivello1, FlagLivello2, FlagLivello3, the
// order the expected lists such as {0, 0, 0, 1} are written in.
QList<int> helpFlagsStored() {
    QSqlQuery q(ConfigDatabase());
    q.exec(QStringLiteral("SELECT FlagIntro, FlagLivello1, FlagLivello2, FlagLivello3 FROM Preferenze"));
    q.next();
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
}
} // namespace

// Tests the pickers through their widgets and through the registry. Nearly every test builds its
// own TestHome, sets the MManager statics the picker reads, and checks the stored rows, the
// statics and the messages recorded by the home's dialogs.
class TestPickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { IsolateUserSettings(); }

    void init() {
        WindowRegistry::clear();
        RegisterPickers();
    }

    // Date picker ---------------------------------------------------------------

    void everyCodeActsOnItsOwnTarget() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // The caller codes whose chosen day is written into the box. For every other code from 0
        // to 23 the box keeps its text, even though CalendarTarget still receives the date.
        const QList<qint16> fillers = {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20};
        // Each code gets a fresh box holding 15/03/2002 and a fresh picker.
        for (qint16 code = 0; code <= 23; ++code) {
            QLineEdit box(QStringLiteral("15/03/2002"));
            MManager::CalendarCallerCode = code;
            MManager::CalendarTarget = boxTarget(&box);
            // Only code 4 shows a message, the quote lookup, so only that round queues an Ok
            // answer. The single message counted after the loop shows that no other code displayed
            // anything.
            if (code == 4)
                home.dialogs().expectMessage(QMessageBox::Ok);
            f_cale picker;
            // The picker opens on the day read from the boxed target.
            QCOMPARE(picker.Calendar1->selectedDate(), QDate(2002, 3, 15));
            // Chooses 2 March directly, as a double click on that day would.
            picker.Calendar1_DblClick(QDate(2002, 3, 2));
            QCOMPARE(picker.result(), int(QDialog::Accepted));
            // The target is replaced by the chosen date for every code, whether or not that code
            // writes the box.
            QCOMPARE(MManager::CalendarTarget.toDate(), QDate(2002, 3, 2));
            QCOMPARE(box.text(),
                     fillers.contains(code) ? QStringLiteral("02/03/2002") : QStringLiteral("15/03/2002"));
            QCOMPARE(MManager::CalendarCallerCode, code); // never reset by the picker
        }
        // Code 4 showed the quote lookup of the chosen day (no security: not found).
        QCOMPARE(home.dialogs().shown.size(), 1);
        QCOMPARE(home.dialogs().shown.first().text,
                 QStringLiteral("Valori della Quota alla Data 02/03/2002 non trovati !!!"));
        VERIFY_DIALOGS_DONE(home);
    }

    // CalendarStartDate accepts a QDate, a QDateTime (its date part), a dd/MM/yyyy text, or a
    // boxed line edit whose text is parsed. In "5/3/2002" the day comes first, giving 5 March. An
    // empty box, an impossible day, a word and a null variant all give an invalid date.
    void startDateForms() {
        TestHome home;
        QLineEdit empty;
        QLineEdit filled(QStringLiteral("5/3/2002"));
        QCOMPARE(CalendarStartDate(QDate(2001, 7, 4)), QDate(2001, 7, 4));
        QCOMPARE(CalendarStartDate(QDateTime(QDate(2001, 7, 4), QTime(9, 0))), QDate(2001, 7, 4));
        QCOMPARE(CalendarStartDate(QStringLiteral("15/03/2002")), QDate(2002, 3, 15));
        QCOMPARE(CalendarStartDate(boxTarget(&filled)), QDate(2002, 3, 5));
        QVERIFY(!CalendarStartDate(boxTarget(&empty)).isValid());
        // 31 February is refused rather than rolled over into March.
        QVERIFY(!CalendarStartDate(QStringLiteral("31/02/2002")).isValid());
        QVERIFY(!CalendarStartDate(QStringLiteral("marzo")).isValid());
        QVERIFY(!CalendarStartDate(QVariant()).isValid());

        // An empty box opens on today and is written only after a choice.
        MManager::CalendarCallerCode = 13;
        MManager::CalendarTarget = boxTarget(&empty);
        f_cale picker;
        // "Today" comes from the test home's clock, not the system clock.
        QCOMPARE(picker.Calendar1->selectedDate(), home.clock().today());
        QVERIFY(empty.text().isEmpty());
    }

    // The fixed-size picker is still wide enough for its caption.
    void pickerShowsItsWholeCaption() {
        TestHome home;
        f_cale picker;
        QVERIFY(ShowsWholeCaption(picker));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(picker.minimumSize(), picker.maximumSize());
    }

    void enterChoosesTheSelectedDay() {
        TestHome home;
        QLineEdit box(QStringLiteral("15/03/2002"));
        // Code 19 is one of the writing codes, so a choice reaches the box.
        MManager::CalendarCallerCode = 19;
        MManager::CalendarTarget = boxTarget(&box);
        f_cale picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::keyClick(picker.Calendar1->findChild<QTableView*>(), Qt::Key_Right); // a move only
        QCOMPARE(box.text(), QStringLiteral("15/03/2002"));
        QVERIFY(picker.isVisible());
        // One move right from 15 March, then Return, chooses 16 March.
        QTest::keyClick(picker.Calendar1->findChild<QTableView*>(), Qt::Key_Return);
        QVERIFY(!picker.isVisible());
        QCOMPARE(box.text(), QStringLiteral("16/03/2002"));
        QCOMPARE(MManager::CalendarTarget.toDate(), QDate(2002, 3, 16));
    }

    // Keys typed on the calendar, then Enter: a day typed as the program writes dates is chosen and
    // written or looked up; anything else is refused with what is expected, the picker stays open and
    // nothing is written or looked up. Nothing typed, Enter takes the day the calendar shows.
    void typedDates_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("chosen"); // invalid: refused
        QTest::addColumn<QString>("refusal");
        // This hint is appended to each refusal below.
        const QString expected = QStringLiteral("   Scrivere giorno, mese e anno come gg/mm/aaaa, ad esempio 15/03/2012.");
        // Eight digits without slashes are read as ddmmyyyy.
        QTest::newRow("15032012") << "15032012" << QDate(2012, 3, 15) << QString();
        QTest::newRow("15/03/2012") << "15/03/2012" << QDate(2012, 3, 15) << QString();
        // One-digit days and months are accepted.
        QTest::newRow("1/3/2012") << "1/3/2012" << QDate(2012, 3, 1) << QString();
        QTest::newRow("31/02/2011") << "31/02/2011" << QDate()
                                    << QStringLiteral("\"31/02/2011\" non è una data !!!") + expected;
        // The refusal shows the typed text in the box's slashed form, with underscores where the
        // year is missing.
        QTest::newRow("0000") << "0000" << QDate() << QStringLiteral("\"00/00/____\" non è una data !!!") + expected;
        // A year of 0999 is refused even though all eight digits were typed.
        QTest::newRow("01010999") << "01010999" << QDate()
                                  << QStringLiteral("\"01/01/0999\" non è una data !!!") + expected;
        // A digit typed and then erased gives its own message, different from a bad date.
        QTest::newRow("typed and erased") << "1\b" << QDate() << QStringLiteral("Nessuna data scritta !!!") + expected;
        // With nothing typed, Enter takes the day the calendar shows, the box's 01/06/2005.
        QTest::newRow("nothing typed") << "" << QDate(2005, 6, 1) << QString();
    }
    // Each row runs twice: code 19 writes the box and code 4 looks up the quote, each with a fresh
    // home, box and picker.
    void typedDates() {
        QFETCH(QString, keys);
        QFETCH(QDate, chosen);
        QFETCH(QString, refusal);
        for (const qint16 code : {qint16(19), qint16(4)}) {
            TestHome home;
            QVERIFY(home.openDatabases());
            QLineEdit box(QStringLiteral("01/06/2005"));
            MManager::CalendarCallerCode = code;
            MManager::CalendarTarget = boxTarget(&box);
            f_cale picker;
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            auto* days = picker.Calendar1->findChild<QTableView*>();
            QTest::keyClicks(days, keys);
            // The typing box appears only once keys have been typed.
            QCOMPARE(picker.typedDate->isVisible(), !keys.isEmpty());
            const bool messaged = !chosen.isValid() || code == 4; // a refusal, or the quote looked up
            if (messaged)
                home.dialogs().expectMessage(QMessageBox::Ok);
            QTest::keyClick(days, Qt::Key_Return);
            QCOMPARE(home.dialogs().shown.size(), messaged ? 1 : 0);
            const QString shown = messaged ? home.dialogs().shown.first().text : QString();
            if (chosen.isValid()) {
                QVERIFY(!picker.isVisible());
                QCOMPARE(MManager::CalendarTarget.toDate(), chosen);
                // Code 4 leaves the box as it was. Only code 19 writes the chosen day into it.
                QCOMPARE(box.text(), code == 19 ? chosen.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("01/06/2005"));
                if (code == 4)
                    QCOMPARE(shown, QStringLiteral("Valori della Quota alla Data %1 non trovati !!!")
                                        .arg(chosen.toString(QStringLiteral("dd/MM/yyyy"))));
            } else {
                QCOMPARE(shown, refusal);
                // A refused date is shown with the Critical icon.
                QCOMPARE(home.dialogs().shown.first().icon, Dialogs::Icon::Critical);
                QVERIFY(picker.isVisible());
                QVERIFY(picker.typedDate->isVisible());
                QCOMPARE(box.text(), QStringLiteral("01/06/2005"));
                // After a refusal the target is still the box itself, not a date.
                QCOMPARE(MManager::CalendarTarget.value<QObject*>(), &box);
                // Esc leaves the box for the calendar, whose Enter chooses its day.
                QTest::keyClick(picker.typedDate, Qt::Key_Escape);
                QVERIFY(picker.isVisible() && !picker.typedDate->isVisible());
            }
            VERIFY_DIALOGS_DONE(home);
        }
    }

    // Escape must reject the picker for a box target (code 1) and for date targets (codes 3, 4,
    // 22) alike.
    void closingThePickerIsACancelTheCallerSees() {
        TestHome home;
        QVERIFY(home.openDatabases());
        MManager::CurrentSecurityRN = 1;
        // A quote for today exists, so a code-4 lookup of today would find values. The test
        // expects no message, which shows that Escape looks nothing up.
        addQuote(1, home.clock().today(), 1, 1, 1, 1, 1, 0);
        QLineEdit box(QStringLiteral("15/03/2002"));
        for (qint16 code : {qint16(1), qint16(3), qint16(4), qint16(22)}) {
            MManager::CalendarCallerCode = code;
            // Code 1 gets the box. The other codes are given today as a date, which the cancel
            // must clear.
            MManager::CalendarTarget = code == 1 ? boxTarget(&box) : QVariant(home.clock().today());
            f_cale picker;
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            // There is no close button, so Escape is the way out that is tested.
            QVERIFY(!(picker.windowFlags() & Qt::WindowCloseButtonHint));
            QTest::keyClick(picker.Calendar1->findChild<QTableView*>(), Qt::Key_Escape);
            QVERIFY(!picker.isVisible());
            QCOMPARE(picker.result(), int(QDialog::Rejected));
            // Today's date is no longer there to be taken for a choice.
            QVERIFY(!MManager::CalendarTarget.toDate().isValid());
        }
        QCOMPARE(box.text(), QStringLiteral("15/03/2002"));
        VERIFY_DIALOGS_DONE(home); // code 4 showed no quote
    }

    // Quote lookup --------------------------------------------------------------

    void quoteText_data() {
        QTest::addColumn<double>("close");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("diff");
        QTest::addColumn<QString>("values");
        // The close decides the format. Below 10000, all four prices get three decimals, including
        // the high of 10020. The volume is rounded to a whole number (1234567.4 gives 1.234.567)
        // and the difference gets two decimals.
        QTest::newRow("below 10000")
            << 9999.5 << 1234567.4 << 1.5
            << "Apertura = 9.800,125    Minimo = 9.750,000    Massimo = 10.020,000    "
               "Chiusura = 9.999,500    Volumi = 1.234.567    [diff.: 1,50]";
        // A close of exactly 10000 drops the decimals from all four prices (9800.125 gives 9.800).
        // The difference -2345.678 shows as -2345,68, with no thousands separator.
        QTest::newRow("10000") << 10000.0 << 0.0 << -2345.678
                               << "Apertura = 9.800    Minimo = 9.750    Massimo = 10.020    "
                                  "Chiusura = 10.000    Volumi = 0    [diff.: -2345,68]";
        // A close of 0.4567 rounds to 0,457, and a volume of 999.6 rounds up to 1.000.
        QTest::newRow("small") << 0.4567 << 999.6 << 0.0
                               << "Apertura = 9.800,125    Minimo = 9.750,000    Massimo = 10.020,000    "
                                  "Chiusura = 0,457    Volumi = 1.000    [diff.: 0,00]";
    }
    // Security 7 is stored with fixed open, low and high prices, and only the close, volume and
    // difference vary by row. The text is a header line ending in a colon followed by the values
    // line.
    void quoteText() {
        QFETCH(double, close);
        QFETCH(double, volume);
        QFETCH(double, diff);
        QFETCH(QString, values);
        TestHome home;
        QVERIFY(home.openDatabases());
        const QDate day(2002, 3, 15);
        addQuote(7, day, 9800.125, 9750, 10020, close, volume, diff);
        QCOMPARE(QuoteAtDateText(day, 7, kItalian),
                 QStringLiteral("Valori della Quota alla Data 15/03/2002 :\n") + values);
    }

    void quoteNotFound() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // Security 7 has a quote only on the 15th, so the 14th must be reported as not found.
        addQuote(7, QDate(2002, 3, 15), 1, 1, 1, 1, 1, 0);
        addQuote(0, QDate(2002, 3, 15), 1, 1, 1, 1, 1, 0);
        const QString missing = QStringLiteral("Valori della Quota alla Data 14/03/2002 non trovati !!!");
        QCOMPARE(QuoteAtDateText(QDate(2002, 3, 14), 7, kItalian), missing);
        // A quote row does exist for security 0 on that day, yet it is still reported as not
        // found.
        QCOMPARE(QuoteAtDateText(QDate(2002, 3, 15), 0, kItalian),
                 QStringLiteral("Valori della Quota alla Data 15/03/2002 non trovati !!!"));

        // ShowQuoteAtDate shows the same text in an Information message titled with the main
        // caption.
        home.dialogs().expectMessage(QMessageBox::Ok);
        ShowQuoteAtDate(QDate(2002, 3, 14), 7);
        QCOMPARE(home.dialogs().shown.first().text, missing);
        QCOMPARE(home.dialogs().shown.first().title, MManager::MainCaption);
        QCOMPARE(home.dialogs().shown.first().icon, Dialogs::Icon::Information);
        VERIFY_DIALOGS_DONE(home);
    }

    void lookupCommandOpensThePickerForTheChosenSecurity() {
        TestHome home;
        RegisterPickers();
        QVERIFY(home.openDatabases());
        // The quote is stored on the same day the callback below chooses, 9 December 2026.
        addQuote(7, QDate(2026, 12, 9), 10, 9, 11, 10.5, 100, 1);
        MManager::CurrentSecurityRN = 7; // picked by the main window before the work runs
        QVariant targetSeenByPicker;
        // Runs when the picker opens modally. It records the target the picker was given, then
        // chooses 9 December as a double click would.
        WhenModalShows([&](QWidget* w) {
            targetSeenByPicker = MManager::CalendarTarget;
            static_cast<f_cale*>(w)->Calendar1_DblClick(QDate(2026, 12, 9));
        });
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_rice")));
        // The command hands the picker today's date as its target.
        QCOMPARE(targetSeenByPicker.toDate(), home.clock().today());
        // The command opens the picker with caller code 4, the quote lookup.
        QCOMPARE(MManager::CalendarCallerCode, qint16(4));
        QVERIFY(home.dialogs().shown.first().text.startsWith(
            QStringLiteral("Valori della Quota alla Data 09/12/2026 :\n")));
        VERIFY_DIALOGS_DONE(home);
    }

    void lookupCommandWithoutASecurity() {
        TestHome home;
        RegisterPickers();
        QVERIFY(home.openDatabases());
        // The pick was cancelled: no picker and no message.
        MManager::CurrentSecurityRN = 0;
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_rice")));
        // The caller code reads 0, not the 4 the command sets when it opens the picker.
        QCOMPARE(MManager::CalendarCallerCode, qint16(0));
        VERIFY_DIALOGS_DONE(home);
    }

    // Portfolio opener ----------------------------------------------------------

    void openerPreselectsTheRememberedPortfolio() {
        TestHome home;
        QVERIFY(home.openDatabases());
        addPortfolio(1, QStringLiteral("Beta"), QStringLiteral("Rossi"));
        addPortfolio(2, QStringLiteral("Alfa"), QStringLiteral("Bianchi"));
        addPortfolio(3, QVariant(), QStringLiteral("Neri"));
        MManager::ActivePortfolioName = QStringLiteral("Beta"); // from the settings file
        {
            f_open opener;
            QCOMPARE(opener.combo1->count(), 2); // the row without a name is left out
            // Entries are sorted by name, so Alfa comes first although Beta has the lower RN.
            QCOMPARE(opener.combo1->itemText(0), QStringLiteral("Alfa"));
            // Preselection matches the remembered name.
            QCOMPARE(opener.combo1->currentText(), QStringLiteral("Beta"));
            QVERIFY(!opener.combo1->isEditable());
        }
        MManager::ActivePortfolioName = QStringLiteral("Gamma"); // deleted since
        f_open opener;
        // A remembered name missing from the list leaves nothing selected.
        QCOMPARE(opener.combo1->currentIndex(), -1);
    }

    void openerActivatesThePickedEntry() {
        TestHome home;
        QVERIFY(home.openDatabases());
        frmMain frame;
        MManager::MainForm = &frame;
        addPortfolio(4, QStringLiteral("Alfa"), QStringLiteral("Bianchi"));
        addPortfolio(5, QStringLiteral("Alfa"), QVariant());
        // Three portfolios share the name Alfa and differ only by RN and manager, so selection
        // must go by RN.
        addPortfolio(6, QStringLiteral("Alfa"), QStringLiteral("Verdi"));
        QPointer<QWidget> chooserAlive = OpenKeptChooserStandIn();
        QVERIFY(chooserAlive);

        struct Case {
            qint32 rn;
            QString manager;
            QString panel;
        };
        const QList<Case> cases = {
            {4, QStringLiteral("Bianchi"), QStringLiteral("Portafoglio Attivo:   Alfa   [Bianchi]")},
            {5, QString(), QStringLiteral("Portafoglio Attivo:   Alfa   []")},
            {6, QStringLiteral("Verdi"), QStringLiteral("Portafoglio Attivo:   Alfa   [Verdi]")},
        };
        for (const Case& c : cases) {
            f_open opener;
            opener.show();
            // Selects by the RN stored as item data, since all three entries have the same text.
            opener.combo1->setCurrentIndex(indexOfRN(opener.combo1, c.rn));
            opener.cerca->click();
            QVERIFY(!opener.isVisible());
            QCOMPARE(MManager::ActivePortfolioRN, c.rn);
            QCOMPARE(MManager::ActivePortfolioName, QStringLiteral("Alfa"));
            QCOMPARE(MManager::ActivePortfolioManager, c.manager);
            // The status panel shows the name and the manager in brackets, with empty brackets for
            // a null manager.
            QCOMPARE(frame.statusText(), c.panel);
        }
        // The chooser was discarded, so it lists the new portfolio's members next time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!chooserAlive);
        QVERIFY(!MManager::ChooserLoaded);

        // Reopened, the active entry itself comes up selected, not a namesake.
        MManager::ActivePortfolioRN = 5;
        f_open again;
        // Preselection by the active RN picks entry 5 among the namesakes.
        QCOMPARE(again.combo1->currentData().toInt(), 5);
        MManager::MainForm = nullptr;
    }

    void openerAnnullaLeavesNoPortfolio() {
        TestHome home;
        QVERIFY(home.openDatabases());
        frmMain frame;
        MManager::MainForm = &frame;
        addPortfolio(1, QStringLiteral("Beta"), QStringLiteral("Rossi"));
        MManager::ActivePortfolioRN = 1;
        MManager::ActivePortfolioName = QStringLiteral("Beta");
        MManager::ActivePortfolioManager = QStringLiteral("Rossi");
        f_open opener;
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        // Esc and the title bar are no way out.
        QTest::keyClick(opener.combo1, Qt::Key_Escape);
        // close() returns false: the window refuses to close from outside.
        QVERIFY(!opener.close());
        QVERIFY(opener.isVisible());
        opener.annulla->click();
        QVERIFY(!opener.isVisible());
        // Annulla clears the RN, name and manager, and the panel reports no active portfolio.
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QVERIFY(MManager::ActivePortfolioName.isEmpty());
        QVERIFY(MManager::ActivePortfolioManager.isEmpty());
        QCOMPARE(frame.statusText(), QStringLiteral("Nessun Portafoglio Attivo."));
        MManager::MainForm = nullptr;
    }

    void openerWithNoPortfolios() {
        TestHome home;
        QVERIFY(home.openDatabases());
        MManager::ActivePortfolioRN = 9;
        MManager::ActivePortfolioName = QStringLiteral("Vecchio");
        MManager::ActivePortfolioManager = QStringLiteral("Gialli");
        f_open opener;
        // No rows, so the list is empty.
        QCOMPARE(opener.combo1->count(), 0);
        opener.show();
        // Cerca with nothing to select still closes the opener.
        opener.cerca->click();
        QVERIFY(!opener.isVisible());
        // The active portfolio the list no longer holds (another copy deleted it) is active no more.
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QVERIFY(MManager::ActivePortfolioManager.isEmpty());
    }

    // A list another copy keeps from being read is not shown as a file without portfolios.
    void openerWhoseListIsRefusedDoesNotOpen() {
        TestHome home;
        QVERIFY(home.openDatabases());
        RegisterPickers();
        addPortfolio(1, QStringLiteral("Pensione"), QStringLiteral("Rossi"));
        MManager::ActivePortfolioRN = 0;
        // The data connection's lock wait is set to 500 before another connection takes an
        // exclusive lock on the same file.
        SetLockWaitTime(DataDatabase(), 500);
        home.dialogs().expectMessage(QMessageBox::Ok);
        int result = 0;
        {
            // The lock is held only inside these braces, so the opener runs while it is held, and
            // it is released before the checks below.
            LockHolder other(MManager::DataDatabasePath, 2000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            result = ExecRegisteredWindow(QLatin1String(Names::PortfolioOpener));
        }
        // The opener is rejected instead of opening with an empty list.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("l'elenco dei portafogli")));
        // The active portfolio is left at 0.
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        VERIFY_DIALOGS_DONE(home);
    }

    // User preferences ----------------------------------------------------------

    // Flags another copy keeps from being read are not shown clear, nor put in force by Ok.
    void preferencesWhoseFlagsAreRefusedDoNotOpen() {
        TestHome home;
        QVERIFY(home.openDatabases());
        RegisterPickers();
        // The stored flag (-1) differs from the flag in memory (true), so loading it or putting it
        // in force would show in the check below.
        QSqlQuery(ConfigDatabase()).exec(QStringLiteral("UPDATE Preferenze SET FlagLivello1 = -1"));
        MManager::HelpLevels.FlagLivello1 = true;
        SetLockWaitTime(ConfigDatabase(), 500);
        home.dialogs().expectMessage(QMessageBox::Ok);
        int result = 0;
        {
            // Another connection locks the preferences file while the window tries to read it.
            LockHolder other(MManager::ConfigDatabasePath, 2000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            result = ExecRegisteredWindow(QStringLiteral("f_setpr"));
        }
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("le preferenze")));
        // The flag in memory is still true, so the refused window put nothing in force.
        QVERIFY(MManager::HelpLevels.FlagLivello1);
        // HelpLevels is static and shared by all tests, so it is restored here.
        MManager::HelpLevels.FlagLivello1 = false;
        VERIFY_DIALOGS_DONE(home);
    }

    void preferencesStoreTheHelpFlags() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // Stored flags are intro 1, level1 0, level2 1, level3 0.
        QSqlQuery(ConfigDatabase())
            .exec(QStringLiteral("UPDATE Preferenze SET FlagIntro = 1, FlagLivello1 = 0, FlagLivello2 = 1, "
                                 "FlagLivello3 = 0"));
        f_setpr window;
        // Box 3 mirrors FlagIntro and boxes 0 to 2 mirror levels 1 to 3. With the stored values,
        // box 3 and box 1 are checked and boxes 0 and 2 are not.
        QVERIFY(window.ch_flag[3]->isChecked() && !window.ch_flag[0]->isChecked() &&
                window.ch_flag[1]->isChecked() && !window.ch_flag[2]->isChecked());
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(HasFixedSizeForItsContents(window)); // a fixed border
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // ChildWindowOpen is set while the window is shown and cleared again by Ok below.
        QVERIFY(MManager::ChildWindowOpen);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());

        window.ch_flag[1]->setChecked(false);
        window.ch_flag[3]->setChecked(false);
        window.ch_flag[2]->setChecked(true);
        // After the changes above only box 2 is checked, so Ok stores intro 0 and levels 0, 0, 1,
        // read back as {0, 0, 0, 1}.
        window.ok->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!MManager::ChildWindowOpen);
        QCOMPARE(helpFlagsStored(), QList<int>({0, 0, 0, 1}));
        const HelpLevelFlags& f = MManager::HelpLevels;
        QVERIFY(!f.FlagIntro && !f.FlagLivello1 && !f.FlagLivello2 && f.FlagLivello3);
    }

    void preferencesAnnullaKeepsFlagsButNotTheTips() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // Clears every tip flag, so the check below can see what Tutto did.
        QSqlQuery(ConfigDatabase()).exec(QStringLiteral("UPDATE ToolTip SET Flag = 0"));
        const QList<int> before = helpFlagsStored();
        f_setpr window;
        window.show();
        for (QCheckBox* box : window.ch_flag)
            box->setChecked(true);
        // Tutto is pressed before Annulla. Its effect on the tips must survive the cancel, while
        // the help-flag boxes checked above are discarded.
        window.tutto->click();
        window.annulla->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!MManager::ChildWindowOpen);
        QCOMPARE(helpFlagsStored(), before);
        QVERIFY(!MManager::HelpLevels.FlagLivello1);
        QSqlQuery q(ConfigDatabase());
        // SUM(Flag <> -1) counts tips not set to -1. A count of 0 means Tutto set every tip to -1.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), SUM(Flag <> -1) FROM ToolTip")) && q.next());
        // The table must hold tips, or a zero sum would prove nothing.
        QVERIFY(q.value(0).toInt() > 0);
        QCOMPARE(q.value(1).toInt(), 0);
    }

    void preferencesOpenTheOptionWindows() {
        TestHome home;
        QVERIFY(home.openDatabases());
        {
            f_setpr window;
            // With the option windows not registered (init cleared the registry), both buttons
            // start disabled.
            QVERIFY(!window.impostams->isEnabled());
            QVERIFY(!window.imposta->isEnabled());
        }
        registerStandIn(QStringLiteral("f_setms"));
        registerStandIn(QStringLiteral("f_setupprn"));
        f_setpr window;
        QVERIFY(window.impostams->isEnabled() && window.imposta->isEnabled());
        window.show();

        QString opened;
        WhenModalShows([&opened](QWidget* w) {
            opened = w->objectName();
            // The MetaStock options store their own fields of the same row.
            QSqlQuery(ConfigDatabase()).exec(QStringLiteral("UPDATE Preferenze SET DirMs = '/dati/ms'"));
            static_cast<QDialog*>(w)->accept();
        });
        window.impostams->click();
        QCOMPARE(opened, QStringLiteral("f_setms"));
        WhenModalShows([&opened](QWidget* w) {
            opened = w->objectName();
            static_cast<QDialog*>(w)->reject();
        });
        window.imposta->click();
        QCOMPARE(opened, QStringLiteral("f_setupprn"));

        window.ch_flag[0]->setChecked(true);
        window.ok->click();
        // Index 1 is FlagLivello1, set through box 0.
        QCOMPARE(helpFlagsStored().at(1), 1);
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT DirMs FROM Preferenze")) && q.next());
        // DirMs keeps the value the option window wrote.
        QCOMPARE(q.value(0).toString(), QStringLiteral("/dati/ms"));
    }

    void registeredByName() {
        // Each name passed in the loop must be a registered window, and the failure message names
        // the one that is missing.
        for (const char* name : {"f_cha", "f_setpr", "f_open", "f_cale"})
            QVERIFY2(WindowRegistry::hasWindow(QLatin1String(name)), name);
        QVERIFY(WindowRegistry::hasCommand(QStringLiteral("m_rice")));
    }
};

// Generates main, which runs the private slots above in order, each test wrapped by init. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
