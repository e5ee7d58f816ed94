// The database maintenance commands but the compaction: refusals, questions, exactly which rows
// go, the recompute of the daily changes and how often it tells its progress, and the failures.

#include "alarms/registeralarms.h"
#include "archive/datagridview.h"
#include "archive/datagridwindow.h"
#include "archive/f_grid.h"
#include "archive/f_scegli2.h"
#include "archive/recordnavigator.h"
#include "archive/registerarchive.h"
#include "core/cascades.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/sqlitestore.h"
#include "import/metastockimport.h"
#include "import/metastockwriter.h"
#include "mainwindow/f_open.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/pickers.h"
#include "mainwindow/maintenance.h"
#include "maintenancefixture.h"
#include "support/chooserstandin.h"
#include "support/datarows.h"
#include "support/testsupport.h"
#include "support/typing.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <sqlite3.h>

namespace {
const QString kCloseWindows = QStringLiteral("Chiudere tutte le Finestre prima effettuare operazioni sul DataBase ...");
} // namespace

class TestMaintenance : public MaintenanceTest {
    Q_OBJECT

private Q_SLOTS:
    void entriesEnabled() {
        for (const char* e : {"m_setup", "m_panpse", "m_panap", "m_panapp", "m_grafse", "m_panaf", "m_panafp",
                              "m_pgra1", "m_pgra2", "m_pgra3", "m_copress", "m_delgrat", "m_delvalgg", "m_delvalt",
                              "m_delval", "m_elimp", "m_svuota", "m_diff", "m_cancsltp", "m_cancal"})
            QVERIFY2(main_->menuAction(QLatin1String(e))->isEnabled(), e);
    }

    void refusalsWhileDataWindowOpen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("m_copress") << "m_copress" << "Chiudere tutte le Finestre prima di Compattare ...";
        QTest::newRow("m_delvalgg") << "m_delvalgg" << kCloseWindows;
        QTest::newRow("m_delval") << "m_delval" << kCloseWindows;
        QTest::newRow("m_svuota") << "m_svuota" << kCloseWindows;
    }
    void refusalsWhileDataWindowOpen() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        MManager::ChildWindowOpen = true;
        const qint64 size = fileSize();
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(entry);
        QCOMPARE(home_->dialogs().shown.size(), 1);
        const Dialogs::Message& shown = home_->dialogs().shown.first();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.title, QStringLiteral("Velantis"));
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(fileSize(), size);
    }

    // The other six run while a data window is open: they ask their question, and No keeps all.
    void questionsAndTheirDefaults_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("defaultButton");
        const int no = QMessageBox::No;
        QTest::newRow("m_delgrat") << "m_delgrat" << "Verranno eliminate tutte le Entità Grafiche dei Titoli.  Continuare ?" << no;
        QTest::newRow("m_delvalt") << "m_delvalt" << "Verrà eliminata tutta la Serie Storica del Titoli selezionato.  Continuare ?" << no;
        QTest::newRow("m_elimp") << "m_elimp" << "Verranno eliminati tutti i Titoli con i relativi Dati, Entità Grafiche, Parametri ed Impostazioni, Continuare ?" << no;
        QTest::newRow("m_diff") << "m_diff" << "Il Calcolo di tutte le Differenze tra i Valori potrebbe impiegarci diversi secondi, Continuare ?" << int(QMessageBox::Yes);
        QTest::newRow("m_cancsltp") << "m_cancsltp" << "Vuoi cancellare tutti gli Stop Loss e Take Profit impostati ?" << no;
        QTest::newRow("m_cancal") << "m_cancal" << "Vuoi cancellare tutti gli Allarmi scattati ?" << no;
    }
    void questionsAndTheirDefaults() {
        QFETCH(QString, entry);
        QFETCH(QString, question);
        QFETCH(int, defaultButton);
        MManager::ChildWindowOpen = true;
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        home_->dialogs().expectMessage(QMessageBox::No);
        main_->Click(entry);
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text, question);
        QCOMPARE(home_->dialogs().shown.first().title, QStringLiteral("Sei Sicuro ???"));
        QCOMPARE(int(home_->dialogs().shown.first().defaultButton), defaultButton);
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("Differenza <> 0")), 0);
    }

    void deletions_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint32>("chosen");   // the chooser's answer (0 = Annulla)
        QTest::addColumn<QDate>("picked");    // the date picker's (invalid = cancelled)
        QTest::addColumn<QString>("after");
        const QDate none;
        QTest::newRow("m_delgrat") << "m_delgrat" << 0 << none
            << QString(kFull).replace(QStringLiteral("ElementiGrafici=5[1,2,3,4,5]"), QStringLiteral("ElementiGrafici=0[]"));
        QTest::newRow("m_delvalgg") << "m_delvalgg" << 0 << kDay2
            << QString(kFull).replace(QStringLiteral("Valori=10"), QStringLiteral("Valori=5"));
        QTest::newRow("m_delvalgg cancelled") << "m_delvalgg" << 0 << none << kFull;
        QTest::newRow("m_delvalt") << "m_delvalt" << 3 << none
            << QString(kFull).replace(QStringLiteral("Valori=10[1,2,3,4,5]"), QStringLiteral("Valori=8[1,2,4,5]"));
        QTest::newRow("m_delvalt cancelled") << "m_delvalt" << 0 << none << kFull;
        QTest::newRow("m_delval") << "m_delval" << 0 << none
            << QString(kFull).replace(QStringLiteral("Valori=10[1,2,3,4,5]"), QStringLiteral("Valori=0[]"));
        QTest::newRow("m_elimp Dell'Orto, any case, any kind") << "m_elimp" << 2 << none << QStringLiteral(
            "Allarmi=3[3,4,5] DatiGenetico=3[3,4,5] ElementiGrafici=3[3,4,5] Operazioni=3[3,4,5] Portafogli=1 "
            "SLeTP=3[3,4,5] Titoli=3[3,4,5] TitoliPortafoglio=3[3,4,5] Valori=6[3,4,5]");
        // No basket (Null) and the empty basket are two baskets, as the chooser lists them.
        QTest::newRow("m_elimp no basket, not the empty one") << "m_elimp" << 4 << none << snapshotKeeping({1, 2, 3, 5});
        QTest::newRow("m_elimp the empty basket, not no basket") << "m_elimp" << 5 << none << snapshotKeeping({1, 2, 3, 4});
        QTest::newRow("m_elimp cancelled") << "m_elimp" << 0 << none << kFull;
        QTest::newRow("m_svuota") << "m_svuota" << 0 << none << QStringLiteral(
            "Allarmi=0[] DatiGenetico=0[] ElementiGrafici=0[] Operazioni=0[] Portafogli=0 SLeTP=0[] Titoli=0[] "
            "TitoliPortafoglio=0[] Valori=0[]");
        QTest::newRow("m_cancsltp") << "m_cancsltp" << 0 << none
            << QString(kFull).replace(QStringLiteral("SLeTP=5[1,2,3,4,5]"), QStringLiteral("SLeTP=0[]"));
        QTest::newRow("m_cancal") << "m_cancal" << 0 << none
            << QString(kFull).replace(QStringLiteral("Allarmi=5[1,2,3,4,5]"), QStringLiteral("Allarmi=0[]"));
    }
    void deletions() {
        QFETCH(QString, entry);
        QFETCH(qint32, chosen);
        QFETCH(QDate, picked);
        QFETCH(QString, after);
        qint16 calendarCode = 0;
        RegisterAnsweringChooser(chosen);
        registerDatePicker(picked, &calendarCode);
        QVERIFY(LoadSecurityChooser());
        MManager::CurrentSecurityRN = 0;
        const QString config = configDump();
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(snapshot(), after);
        QCOMPARE(configDump(), config);
        if (entry == QLatin1String("m_delvalgg"))
            QCOMPARE(calendarCode, qint16(3));
        // What deleted something dropped the chooser, so that its next use lists what is left.
        const bool deleting = after != kFull && !entry.startsWith(QLatin1String("m_canc"));
        QCOMPARE(MManager::ChooserLoaded, !deleting);
        QVERIFY(DataDatabase().isOpen() && ConfigDatabase().isOpen());
        QCOMPARE(MManager::Busy, false);
    }

    // "Cancella tutti gli ..." of the levels or of the alarms chosen with the list of those rows open in
    // the frame, in front: the list empties without "&Rileggi".
    void theOpenListEmptiesWithItsRows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("opens"); // the list's entry
        QTest::addColumn<QString>("list");
        QTest::newRow("levels") << "m_cancsltp" << "m_sletp" << "f_sletp";
        QTest::newRow("alarms") << "m_cancal" << "m_allarmi" << "f_alist";
    }
    void theOpenListEmptiesWithItsRows() {
        QFETCH(QString, entry);
        QFETCH(QString, opens);
        QFETCH(QString, list);
        RegisterAlarms();
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        main_->Click(opens);
        auto* shown = qobject_cast<DataGridWindow*>(OpenRegisteredWindow(list));
        QVERIFY(shown);
        QCOMPARE(shown->model()->rowCount(), 5);
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        VERIFY_DIALOGS_DONE(*home_);
        QTRY_COMPARE(shown->model()->rowCount(), 0);
    }

    // The emptying leaves no portfolio active: the status bar says so, and Ctrl+D asks for a portfolio
    // (the opener lists none) and refuses, rather than opening the operations of the portfolio gone.
    void emptyingLeavesNoPortfolioActive() {
        RegisterPickers();
        int operationsOpened = 0;
        WindowRegistry::registerWindow(QStringLiteral("f_oper"), [&operationsOpened](QWidget* p) {
            ++operationsOpened;
            return new QWidget(p);
        });
        main_->RefreshCommands();
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        MManager::ActivePortfolioRN = 1;
        MManager::ActivePortfolioName = QStringLiteral("Pensione");
        MManager::ActivePortfolioManager = QStringLiteral("Io");
        ShowStatus(ActivePortfolioStatusText());
        QCOMPARE(main_->panelText(1), QStringLiteral("Portafoglio Attivo:   Pensione   [Io]"));

        home_->dialogs().expectMessage(QMessageBox::Yes);
        run("m_svuota");
        QCOMPARE(count(QStringLiteral("Portafogli")), 0);
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QVERIFY(MManager::ActivePortfolioName.isEmpty());
        QCOMPARE(main_->panelText(1), QStringLiteral("Nessun Portafoglio Attivo."));

        int listed = -1;
        WhenModalShows([&listed](QWidget* w) {
            auto* opener = qobject_cast<f_open*>(w);
            QVERIFY(opener);
            listed = opener->combo1->count();
            QTest::mouseClick(opener->windowHandle(), Qt::LeftButton, {},
                              opener->annulla->mapTo(opener, opener->annulla->rect().center()));
        });
        home_->dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(main_->windowHandle(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(listed, 0);
        QCOMPARE(home_->dialogs().shown.last().text,
                 QStringLiteral("Accesso non consentito, Prima è necessario aprire un Portafoglio."));
        QCOMPARE(operationsOpened, 0);
        VERIFY_DIALOGS_DONE(*home_);
    }

    // The chooser of a basket deletion only names the basket: the security current before stays
    // current, unless the basket took it too.
    void basketDeletionLeavesNoDeletedSecurityCurrent_data() {
        QTest::addColumn<qint32>("current");
        QTest::addColumn<qint32>("after");
        QTest::newRow("another basket's") << 3 << 3;
        QTest::newRow("in the basket") << 1 << 0;
    }
    void basketDeletionLeavesNoDeletedSecurityCurrent() {
        QFETCH(qint32, current);
        QFETCH(qint32, after);
        RegisterAnsweringChooser(2);
        QVERIFY(LoadSecurityChooser());
        MManager::CurrentSecurityRN = current;
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(QStringLiteral("m_elimp"));
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(count(QStringLiteral("Titoli"), QStringLiteral("RN IN (1, 2)")), 0);
        QCOMPARE(MManager::CurrentSecurityRN, after);
    }

    // Through the command and the real chooser: the basket of the security picked is deleted as
    // stored, blanks and all, with every row of its securities, and no other basket: "Q " is not
    // "Q", "   " is not "", and the securities without a basket (Null) have their own node,
    // "(Non Specificato)", under the shares and under the funds' kinds, from which they are
    // deleted (of every kind, as any basket is) and nothing with "" or blanks.
    void basketDeletionThroughTheChooser_data() {
        QTest::addColumn<qint32>("picked");
        QTest::addColumn<QString>("group");      // the chooser's group the pick is made under
        QTest::addColumn<QString>("basketNode"); // the text of the basket node it is listed under
        QTest::addColumn<QList<qint32>>("listed"); // the securities listed under that node
        QTest::addColumn<QList<int>>("kept");
        const QString shares = QStringLiteral("a"), funds = QStringLiteral("ft");
        const QString none = QStringLiteral("(Non Specificato)");
        QTest::newRow("\"Q \", not \"Q\"") << 1 << shares << "Q " << QList<qint32>{1} << QList<int>{2, 3, 4, 5, 6, 7};
        QTest::newRow("\"Q\", not \"Q \"") << 2 << shares << "Q" << QList<qint32>{2} << QList<int>{1, 3, 4, 5, 6, 7};
        QTest::newRow("blanks, not empty") << 3 << shares << "   " << QList<qint32>{3} << QList<int>{1, 2, 4, 5, 6, 7};
        QTest::newRow("empty, not blanks") << 4 << shares << "" << QList<qint32>{4} << QList<int>{1, 2, 3, 5, 6, 7};
        QTest::newRow("none, from the shares") << 5 << shares << none << QList<qint32>{5} << QList<int>{1, 2, 3, 4};
        QTest::newRow("none, from the funds") << 7 << funds << none << QList<qint32>{7} << QList<int>{1, 2, 3, 4};
    }
    void basketDeletionThroughTheChooser() {
        QFETCH(qint32, picked);
        QFETCH(QString, group);
        QFETCH(QString, basketNode);
        QFETCH(QList<qint32>, listed);
        QFETCH(QList<int>, kept);
        for (const char* table : kDataTables)
            if (qstrcmp(table, "Portafogli") != 0)
                sql(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        const QString share = QStringLiteral("TITOLO");
        addFilledSecurity(1, QStringLiteral("GAMMA"), share, QStringLiteral("Q "));
        addFilledSecurity(2, QStringLiteral("DELTA"), share, QStringLiteral("Q"));
        addFilledSecurity(3, QStringLiteral("OMEGA"), share, QStringLiteral("   "));
        addFilledSecurity(4, QStringLiteral("ZETA"), share, QStringLiteral(""));
        addFilledSecurity(5, QStringLiteral("NULLO"), share, QVariant());
        addFilledSecurity(6, QStringLiteral("INDICE NULLO"), QStringLiteral("INDICE"), QVariant());
        addFilledSecurity(7, QStringLiteral("FONDO NULLO"), QStringLiteral("FONDO"), QVariant());
        QCOMPARE(snapshot(), snapshotKeeping({1, 2, 3, 4, 5, 6, 7}));
        RegisterArchive();
        DiscardSecurityChooser();

        QString shownUnder, caption;
        bool listedUnderABasket = false;
        QList<qint32> listedThere;
        home_->dialogs().expectMessage(QMessageBox::Yes);
        WhenModalShows([&](QWidget* w) {
            auto* chooser = qobject_cast<f_scegli2*>(w);
            QVERIFY(chooser);
            caption = chooser->windowTitle();
            // The picked security's node under a basket node of `group`.
            const QList<ChooserNode>& nodes = ChooserNodes();
            int index = 0;
            for (int i = 0; i < nodes.size() && index == 0; ++i)
                for (const ChooserNode& basket : nodes)
                    if (nodes[i].tag == picked && basket.key == nodes[i].parent && basket.parent == group) {
                        index = i + 1;
                        shownUnder = basket.text;
                        for (const ChooserNode& n : nodes)
                            if (n.parent == basket.key)
                                listedThere << n.tag;
                    }
            listedUnderABasket = index > 0;
            if (!listedUnderABasket) {
                chooser->abbandona->click(); // not listed: the test fails below
                return;
            }
            chooser->tree->setCurrentItem(chooser->node(index));
            chooser->ok->click();
        });
        main_->Click(QStringLiteral("m_elimp"));
        VERIFY_DIALOGS_DONE(*home_);
        QVERIFY2(listedUnderABasket, "the picked security is not listed under a basket of its group");
        QCOMPARE(caption, QStringLiteral("Selezionare un Titolo qualunque del Paniere da Eliminare ..."));
        QCOMPARE(shownUnder, basketNode);
        QCOMPARE(listedThere, listed);
        QCOMPARE(snapshot(), snapshotKeeping(kept));
        QCOMPARE(home_->dialogs().shown.size(), 1); // the question alone: no failure to tell
        QCOMPARE(MManager::ChooserLoaded, false);
        QCOMPARE(MManager::Busy, false);
    }

    // The pick names a security that another copy deleted meanwhile: its basket cannot be told, and
    // the empty basket in its place would take every security without one. Nothing is deleted.
    void basketOfASecurityNoLongerStored() {
        RegisterAnsweringChooser(99);
        QVERIFY(LoadSecurityChooser());
        home_->dialogs().expectMessage(QMessageBox::Yes);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(QStringLiteral("m_elimp"));
        VERIFY_DIALOGS_DONE(*home_);
        const QString text = home_->dialogs().shown.last().text;
        QVERIFY2(text.contains(QStringLiteral("il titolo scelto non è più nell'archivio")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\nNessuna modifica è stata apportata al DataBase.")), qPrintable(text));
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(MManager::Busy, false);
    }

    void basketCascadeNamesEachSecurity() {
        // The basket is bound: its apostrophe is part of the name, and "Dell'Ortolano" stays.
        QStringList named;
        QVERIFY(DeleteBasketCascade(DataDatabase(), QStringLiteral("DELL'ORTO"),
                                    [&named](const QString& nome, int done, int of) {
                                        named << QStringLiteral("%1 %2/%3").arg(nome).arg(done).arg(of);
                                    })
                    .ok());
        QCOMPARE(named, (QStringList{QStringLiteral("Alfa 0/2"), QStringLiteral("Beta 1/2")}));
        QCOMPARE(count(QStringLiteral("Titoli")), 3);
    }

    void recomputeDifferences_data() {
        // Quotes as (security, date, close, stored change); the changes expected afterwards.
        using Quote = std::tuple<int, QDate, double, double>;
        QTest::addColumn<QList<Quote>>("quotes");
        QTest::addColumn<QList<double>>("expected");
        const QDate thu(2026, 12, 3), fri(2026, 12, 4), mon(2026, 12, 7), tue(2026, 12, 8), wed(2026, 12, 9);
        QTest::newRow("Monday after Friday") << QList<Quote>{{1, fri, 10, 1}, {1, mon, 11, 99}} << QList<double>{1, 10};
        QTest::newRow("Monday after a missing Friday") << QList<Quote>{{1, thu, 10, 1}, {1, mon, 11, 5}} << QList<double>{1, 5};
        QTest::newRow("Tuesday after a holiday") << QList<Quote>{{1, fri, 10, 1}, {1, tue, 12, 7}} << QList<double>{1, 7};
        QTest::newRow("weekday after weekday") << QList<Quote>{{1, tue, 8, 0}, {1, wed, 6, 0}} << QList<double>{0, -25};
        QTest::newRow("equal closes store 0") << QList<Quote>{{1, tue, 10, 0}, {1, wed, 10, 3}} << QList<double>{0, 0};
        QTest::newRow("a close of 0, and after it")
            << QList<Quote>{{1, mon, 10, 0}, {1, tue, 0, 4}, {1, wed, 5, 6}} << QList<double>{0, 4, 6};
        QTest::newRow("first quote") << QList<Quote>{{1, wed, 10, 8}} << QList<double>{8};
        QTest::newRow("another security's day before")
            << QList<Quote>{{1, tue, 10, 0}, {2, wed, 20, 2}} << QList<double>{0, 2};
        QTest::newRow("empty table") << QList<Quote>{} << QList<double>{};
        // A change beyond single precision's range is never stored as infinite: the row keeps its own.
        QTest::newRow("after a close of 1e-40") << QList<Quote>{{1, tue, 1e-40, 0}, {1, wed, 10, 5}} << QList<double>{0, 5};
        QTest::newRow("a close near the range's end")
            << QList<Quote>{{1, tue, 0.5, 0}, {1, wed, 3.4e38, 5}} << QList<double>{0, 5};
    }
    void recomputeDifferences() {
        using Quote = std::tuple<int, QDate, double, double>;
        QFETCH(QList<Quote>, quotes);
        QFETCH(QList<double>, expected);
        sql(QStringLiteral("DELETE FROM Valori"));
        for (const auto& [rn, day, close, stored] : quotes)
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (?, ?, ?, ?)"),
                {rn, DbDate(day), close, stored});
        QList<int> progress;
        QVERIFY(RecomputeAllDifferences(DataDatabase(), [&](int p) { progress << p; }).ok());
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT Differenza FROM Valori ORDER BY Data, RNTitolo")));
        QList<double> got;
        while (q.next())
            got << q.value(0).toDouble();
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - expected[i]) < 1e-4, qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i])));
        for (int p : progress)
            QVERIFY(p >= 0 && p <= 999);
    }

    // At a large archive the recompute tells how far it is every few thousand quotes, not every
    // hundredth of the archive: here 250,000 quotes, a hundredth of them 2,500.
    void recomputeTellsProgressInFineSteps() {
        constexpr int quotes = 250000;
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) SELECT i, 'T' || i FROM n")
                .arg(100 + (quotes - 1) / 5000));
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < %1) SELECT 100 + i / 5000, date('1990-01-01', '+' || "
                           "(i % 5000) || ' days'), 10 + i % 7 FROM n")
                .arg(quotes - 1));
        QSet<int> told;
        QVERIFY(RecomputeAllDifferences(DataDatabase(), [&told](int permille) { told << permille; }).ok());
        QVERIFY2(told.size() >= quotes / 2048, qPrintable(QString::number(told.size())));
    }

    void differenceIsTheImportsNumberInSinglePrecision() {
        // Computed in float, 10.1 / 9.9 would end in other digits than the import's change; computed
        // as (c / p - 1) x 100, 39.04 after 39.07 and 78.11 after 78.14 would end one float away.
        for (const auto& [c, p] : {std::pair{10.1f, 9.9f}, {11.3f, 10.0f}, {0.987f, 1.234f}, {1234.56f, 1234.55f},
                                   {39.04f, 39.07f}, {78.11f, 78.14f}})
            QCOMPARE(double(*DifferenceFromPrevious(c, p)), StoredDifference(double(c) / double(p) * 100.0 - 100.0));
        QVERIFY(double(*DifferenceFromPrevious(10.1f, 9.9f)) != double((10.1f / 9.9f - 1.0f) * 100.0f));
    }

    // Weekday quotes imported from a MetaStock folder hold the changes a recompute gives them,
    // to the bit: the recompute writes nothing, and an import after it finds nothing changed. The
    // values typed again as the quote editor's cells offer them store the same numbers and changes
    // (a shown volume of "1,000" could be typed as 1 or 1000, and is refused).
    void importAndRecomputeAgree() {
        sql(QStringLiteral("DELETE FROM Valori"));
        const QString folder = home_->path() + QStringLiteral("ms");
        QVERIFY(QDir().mkpath(folder));
        QList<msw::Entry> entries;
        for (int s = 1; s <= 3; ++s) {
            QList<msw::Quote> quotes;
            float close = 10.0f * float(s) + 0.37f;
            for (QDate d(2020, 1, 2); quotes.size() < 400; d = d.addDays(1)) {
                if (d.dayOfWeek() > 5)
                    continue;
                close = float(qRound(close * (1.0f + float((quotes.size() * 37 + s) % 41 - 20) / 1000.0f) * 100)) / 100;
                // Prices in cents, as a data vendor gives them.
                const int cents = qRound(close * 100);
                quotes.append({d, close, float(cents + 10) / 100, float(cents - 10) / 100, close, 1000, 0});
            }
            // Two pairs whose change lies halfway between two floats.
            if (s == 1) {
                const int halfway[] = {3907, 3904, 7814, 7811};
                for (int i = 0; i < 4; ++i)
                    quotes[100 + i] = {quotes[100 + i].date, float(halfway[i]) / 100, float(halfway[i] + 10) / 100,
                                       float(halfway[i] - 10) / 100, float(halfway[i]) / 100, 1234567, 0};
            }
            entries.append({quint8(s), 7, "TITOLO " + QByteArray::number(s), "T" + QByteArray::number(s), 'D'});
            QVERIFY(msw::writeFile(folder + QStringLiteral("/F%1.DAT").arg(s), msw::dataFileBytes(7, quotes)));
        }
        QVERIFY(msw::writeMaster(folder, entries));
        MetaStockImportOptions options;
        options.createNew = true;
        QVERIFY(ImportMetaStockFolder(folder, options, {}).result.ok());
        QCOMPARE(count(QStringLiteral("Valori")), 1200);
        QVERIFY(count(QStringLiteral("Valori"), QStringLiteral("Differenza <> 0")) > 1100);

        qint64 written = -1;
        QVERIFY(RecomputeAllDifferences(DataDatabase(), {}, &written).ok());
        QCOMPARE(written, qint64(0));
        sqlite3* db = SqliteHandle(DataDatabase());
        const qint64 changesBefore = sqlite3_total_changes64(db);
        QVERIFY(ImportMetaStockFolder(folder, options, {}).result.ok());
        QCOMPARE(sqlite3_total_changes64(db), changesBefore);

        // Every price and volume of the halfway quotes and their neighbours typed again as shown.
        const QString allQuotes = QStringLiteral("SELECT * FROM Valori ORDER BY ID");
        const QList<QVariantList> imported = rows(allQuotes);
        {
            f_grid editor;
            const QVariant rn = rows(QStringLiteral("SELECT RN FROM Titoli WHERE Nome = 'TITOLO 1'")).value(0).value(0);
            QVERIFY(editor.moveToSecurity(rn.toInt()));
            DataGridModel* m = editor.grid->model();
            const int first = m->columnOf(QStringLiteral("Chiusura")), last = m->columnOf(QStringLiteral("Volume"));
            for (int row = 99; row <= 104; ++row) {
                for (int column = first; column <= last; ++column) {
                    if (m->flags(m->index(row, column)) & Qt::ItemIsEditable)
                        QVERIFY(m->setData(m->index(row, column), m->data(m->index(row, column), Qt::EditRole)));
                }
                QVERIFY(m->rowChanged(row));
                editor.grid->grdDataGrid->setCurrentIndex(m->index(row, first));
                QVERIFY(editor.grid->commitPending());
            }
        }
        QCOMPARE(rows(allQuotes), imported);
        QVERIFY(RecomputeAllDifferences(DataDatabase(), {}, &written).ok());
        QCOMPARE(written, qint64(0));
        const qint64 changesAfterEdits = sqlite3_total_changes64(db);
        QVERIFY(ImportMetaStockFolder(folder, options, {}).result.ok());
        QCOMPARE(sqlite3_total_changes64(db), changesAfterEdits);
    }

    // The quote editor open on a security of the basket the command deletes: once the command has
    // ended it reads the archive again and moves to a security still stored, saying so once, and its
    // arrows walk only those; a whole quote typed then is that security's. No quote is stored for a
    // security that is gone.
    void quoteEditorMovesOnAfterTheBasketDeletion() {
        for (const char* table : kDataTables)
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (1, 'Pensione')"));
        addFilledSecurity(1, QStringLiteral("DELTA"), QStringLiteral("TITOLO"), QStringLiteral("Q"));
        addFilledSecurity(2, QStringLiteral("GAMMA"), QStringLiteral("TITOLO"), QStringLiteral("Q"));
        addFilledSecurity(3, QStringLiteral("OMEGA"), QStringLiteral("TITOLO"), QStringLiteral("R"));
        addFilledSecurity(4, QStringLiteral("PSI"), QStringLiteral("TITOLO"), QStringLiteral("R"));
        RegisterArchive();
        RegisterAnsweringChooser(2);
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        ExecRegisteredWindow(QStringLiteral("f_grid"));
        auto* editor = main_->findChild<f_grid*>();
        QVERIFY(editor);
        QVERIFY(editor->moveToSecurity(2));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 2 di 4"));

        home_->dialogs().expectMessage(QMessageBox::Yes);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        run("m_elimp");
        QVERIFY(QTest::qWaitFor([&] { return home_->dialogs().shown.size() == 2; }, 2000));
        QCOMPARE(home_->dialogs().shown.last().text,
                 QStringLiteral("Eliminazione completata. Le finestre che mostravano un titolo eliminato:\n\n"
                                "- Modifica/Inserimento di tutti i Valori: GAMMA non è più nell'archivio: ora mostra OMEGA."));
        QCOMPARE(home_->dialogs().shown.last().icon, Dialogs::Icon::Information);
        // GAMMA, second of its basket, is followed by OMEGA, the first after the basket: not PSI.
        QCOMPARE(editor->currentRN(), 3);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("OMEGA"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 2"));

        QTableView* view = editor->grid->grdDataGrid;
        DataGridModel* model = editor->grid->model();
        const int added = model->newRecordRow();
        QCOMPARE(added, 2);
        for (const auto& [column, typed] : {std::pair{1, u"16/03/2012"}, {3, u"0,043"}, {5, u"0,043"}, {6, u"0,043"},
                                           {7, u"0,043"}, {8, u"1000"}}) {
            view->setFocus();
            view->setCurrentIndex(model->index(added, column));
            TypeInWindow(main_->windowHandle(), typed);
            QTest::keyClick(main_->windowHandle(), Qt::Key_Return);
        }
        view->setCurrentIndex(model->index(0, 1));
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("RNTitolo = 3 AND Data = '2012-03-16'")), 1);
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("RNTitolo NOT IN (SELECT RN FROM Titoli)")), 0);
        QCOMPARE(home_->dialogs().shown.size(), 2);
        VERIFY_DIALOGS_DONE(*home_);
    }

    // A command that fails shows the engine's words and that nothing was changed; its
    // transaction left every row where it was.
    void failingCommandsSayTheirError_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("trigger"); // the statement the engine refuses
        QTest::addColumn<qint32>("chosen");
        QTest::newRow("m_delgrat") << "m_delgrat" << "BEFORE DELETE ON ElementiGrafici" << 0;
        QTest::newRow("m_delvalgg") << "m_delvalgg" << "BEFORE DELETE ON Valori" << 0;
        QTest::newRow("m_delvalt") << "m_delvalt" << "BEFORE DELETE ON Valori" << 3;
        QTest::newRow("m_delval") << "m_delval" << "BEFORE DELETE ON Valori" << 0;
        QTest::newRow("m_elimp, the last security's operations") << "m_elimp" << "BEFORE DELETE ON Operazioni WHEN old.RNTitolo = 2" << 1;
        QTest::newRow("m_svuota, the last table") << "m_svuota" << "BEFORE DELETE ON Valori" << 0;
        QTest::newRow("m_diff") << "m_diff" << "BEFORE UPDATE ON Valori" << 0;
        QTest::newRow("m_cancsltp") << "m_cancsltp" << "BEFORE DELETE ON SLeTP" << 0;
        QTest::newRow("m_cancal") << "m_cancal" << "BEFORE DELETE ON Allarmi" << 0;
    }
    void failingCommandsSayTheirError() {
        QFETCH(QString, entry);
        QFETCH(QString, trigger);
        QFETCH(qint32, chosen);
        qint16 calendarCode = 0;
        RegisterAnsweringChooser(chosen);
        registerDatePicker(kDay2, &calendarCode);
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        leaveFreePages();
        sql(QStringLiteral("CREATE TRIGGER rifiuto ") + trigger + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'riga protetta'); END"));
        const qint64 size = fileSize();
        home_->dialogs().expectMessage(QMessageBox::Yes);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(entry);
        VERIFY_DIALOGS_DONE(*home_);
        const Dialogs::Message& shown = home_->dialogs().shown.last();
        QVERIFY2(shown.text.startsWith(QStringLiteral("Errore: riga protetta")), qPrintable(shown.text));
        QVERIFY2(shown.text.endsWith(QStringLiteral("\nNessuna modifica è stata apportata al DataBase.")), qPrintable(shown.text));
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("Differenza <> 0")), 0);
        QCOMPARE(fileSize(), size); // nothing deleted, nothing compacted
        QCOMPARE(MManager::Busy, false);
        QCOMPARE(main_->progress(), 0);
    }

    void recomputeCommand() {
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)});
        home_->dialogs().expectMessage(QMessageBox::Yes);
        run("m_diff");
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("abs(Differenza - 10) < 0.0001")), 5);
        QCOMPARE(main_->panelText(1), QStringLiteral("Nessun Portafoglio Attivo."));
        QCOMPARE(main_->progress(), 0);
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
