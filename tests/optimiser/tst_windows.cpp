// The optimiser window and the results grid, driven through their controls.

#include "optimiser/frmdatagrid.h"
#include "optimiser/frmgenetico.h"
#include "optimiser/registeroptimiser.h"

#include "archive/datagridview.h"
#include "archive/parameterrow.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include "support/copyatstatement.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"
#include "support/refusedreads.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <optional>
#include <QToolBar>

namespace {
struct Fixture {
    TestHome home;
    explicit Fixture(int tipo = 1) {
        if (!home.openDatabases())
            qFatal("databases");
        WindowRegistry::clear();
        RegisterOptimiser();
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, TipoTSPr, TSPrGGBaseRSI, TSPrSogliaRSI, "
                           "TSPrGGBaseROC, TSPrGGMediaMROC, TSPrGGMediaM1, TSPrGGMediaM2, TSCommissInFisse, "
                           "TSCommissInPerc, TSCommissOutFisse, TSCommissOutPerc) "
                           "VALUES (3, 'ALFA', 'TITOLO', 'Mib 30', ?, 14, 62.5, 20, 35, 12, 48, 5, 0.19, 6, 0.2)"),
            {tipo});
        MManager::CurrentSecurityRN = 3;
    }
    ~Fixture() { WindowRegistry::clear(); }
    void quotes(int n) {
        QDate d(2025, 1, 1);
        float v = 50;
        for (int i = 0; i < n; ++i, d = d.addDays(1)) {
            v += float((i * 7919) % 13) - 6.0f + (i % 40 < 20 ? 0.7f : -0.7f);
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (3, ?, ?)"),
                {DbDate(d), std::max(5.0f, v)});
        }
    }
};

QStringList logLines(const QString& folder) {
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (files.size() != 1)
        return {};
    QFile f(folder + files.first());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (!all.endsWith("\r\n"))
        return {};
    QStringList lines = QString::fromLatin1(all).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

QStringList listLines(const frmGenetico& w) {
    QStringList out;
    for (int i = 0; i < w.listr->count(); ++i)
        out << w.listr->item(i)->text();
    return out;
}
// The window shown, set for a short run (20 members, 4 generations) from the first quote.
bool ShowShortRun(frmGenetico& w) {
    w.t_ini->setText(QStringLiteral("01/01/2025"));
    w.t_popol->setText(QStringLiteral("20"));
    w.t_gener->setText(QStringLiteral("4"));
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// The run button clicked through the window system; returns once the run has ended.
void ClickRun(frmGenetico& w) {
    const QWidget* run = w.tbToolBar->widgetForAction(w.button(QStringLiteral("ricors")));
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, run->mapTo(&w, run->rect().center()));
}
} // namespace

class TestOptimiserWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void newWindowProposals() {
        Fixture f;
        frmGenetico w;
        QVERIFY(MManager::GeneticWindowOpen);
        QCOMPARE(w.windowTitle(), QStringLiteral("Algoritmo Genetico per l'Ottimizzazione dei Parametri del Titolo ALFA ..."));
        const QStringList shown{w.t_popol->text(), w.t_gener->text(), w.t_xover->text(), w.t_mutat->text(),
                                w.t_ini->text(),   w.t_fin->text(),   w.t_capitale->text()};
        QCOMPARE(shown, (QStringList{"100", "50", "0.8", "0.01", "11/12/2022", "11/12/2026", "3000"}));
        QCOMPARE((QStringList{w.t_parlb[10]->text(), w.t_parlb[11]->text(), w.t_parlb[12]->text(), w.t_parlb[13]->text()}),
                 (QStringList{"5,0", "0,19", "6,0", "0,20"}));
        QStringList results;
        for (QLineEdit* e : w.t_parres)
            results << e->text();
        QCOMPARE(results, (QStringList{"14", "62.5", "20", "35", "12", "48"}));
        QVERIFY(w.Frame1->isEnabled());
        QVERIFY(!w.Frame2->isEnabled());
        // A fixed border, no smaller than the design.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(w.width() >= 11205 / 15 && w.height() >= 8130 / 15);
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.tbToolBar_ButtonClick(QStringLiteral("stop")); // idle: nothing
        QCOMPARE(w.listr->count(), 0);
        w.tbToolBar_ButtonClick(QStringLiteral("exit"));
        QVERIFY(!w.isVisible());
    }

    // A run stopped while it works: exit and run are refused meanwhile, the stop lines follow a
    // generation line, the result and end lines close the log; rows are stored.
    void runStopAndLog() {
        Fixture f;
        f.quotes(400);
        const QString folder = f.home.path() + QStringLiteral("LogGenetico/");
        QVERIFY(QDir().mkpath(folder));
        frmGenetico w;
        w.show();
        w.t_ini->setText(QStringLiteral("01/01/2025"));
        w.t_popol->setText(QStringLiteral("20"));
        w.t_gener->setText(QStringLiteral("32767"));
        w.t_xover->setText(QStringLiteral("0,75")); // the decimal comma, as the run description shows it
        w.t_capitale->setText(QStringLiteral("2.500,5"));
        bool sawRunning = false;
        // Stopped once some twenty generations are listed, however busy the machine is.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            if (w.listr->count() < 25)
                return;
            poll.stop();
            sawRunning = w.state() == frmGenetico::State::Running;
            QCOMPARE(w.cursor().shape(), Qt::BusyCursor);
            w.tbToolBar_ButtonClick(QStringLiteral("exit"));
            w.tbToolBar_ButtonClick(QStringLiteral("ricors"));
            w.tbToolBar_ButtonClick(QStringLiteral("stop"));
            QCOMPARE(w.state(), frmGenetico::State::Stopping);
            QCOMPARE(w.cursor().shape(), Qt::ArrowCursor); // the normal pointer from the stop on
            w.tbToolBar_ButtonClick(QStringLiteral("exit"));
        });
        poll.start(10);
        w.tbToolBar_ButtonClick(QStringLiteral("ricors"));
        QVERIFY(sawRunning);
        QVERIFY(w.isVisible());
        QCOMPARE(w.state(), frmGenetico::State::Idle);
        const QStringList log = logLines(folder);
        QVERIFY(log.size() > 40);
        QCOMPARE(log.first(), QString(87, QLatin1Char('-')));
        QCOMPARE(log.at(1), QStringLiteral("Velantis  Version 7.0  -  By Velantis Project"));
        QCOMPARE(log.at(6), QStringLiteral("Titolo: ALFA"));
        QCOMPARE(log.at(12), QStringLiteral("Limiti Base RSI: 5 - 100"));
        const int stop = log.indexOf(QRegularExpression(QStringLiteral("^Interruzione Elaborazione   \\[.*\\]$")));
        QVERIFY(stop > 30);
        QCOMPARE(log.at(stop - 1), QString());
        QVERIFY(log.at(stop - 2).startsWith(QLatin1Char(' '))); // a generation line
        QCOMPARE(log.at(stop + 2), QString());
        QCOMPARE(log.at(stop + 3), QStringLiteral("Simulation completed"));
        QCOMPARE(log.at(log.size() - 3), QStringLiteral("Success"));
        QVERIFY(log.at(log.size() - 2).startsWith(QLatin1String("Fine Elaborazione   [")));
        QCOMPARE(log.last(), QString(87, QLatin1Char('-')));
        const QStringList list = listLines(w);
        QCOMPARE(list.at(1), QStringLiteral("numero    valore      fitness    deviazione"));
        QVERIFY(list.at(list.size() - 2).startsWith(QLatin1String("Best fitness = ")));
        QCOMPARE(w.sbPanel[0]->text(), QStringLiteral("Fine Elaborazione ... "));
        const QString description = rows(QStringLiteral("SELECT Descrizione FROM DatiGenetico")).value(0).value(0).toString();
        QVERIFY2(description.contains(QStringLiteral(" P.C.=0,75 ")) && description.contains(QStringLiteral(" Cap.=2500.5 ")),
                 qPrintable(description));
        QVERIFY(w.t_capitale2->text().size() > 0);
        QVERIFY(!MManager::Busy);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        w.tbToolBar_ButtonClick(QStringLiteral("exit"));
        QVERIFY(!w.isVisible());
    }

    // Shown modal, as the program shows it, the window takes its Stop through the window system
    // while the run holds the busy guard; its toolbar's exit closes it after the run.
    void stopClickedOnTheWindow() {
        Fixture f;
        f.quotes(400);
        frmGenetico w;
        w.t_ini->setText(QStringLiteral("01/01/2025"));
        w.t_popol->setText(QStringLiteral("20"));
        w.t_gener->setText(QStringLiteral("400"));
        w.setWindowModality(Qt::ApplicationModal);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto click = [&w](const QString& key) {
            const QWidget* b = w.tbToolBar->widgetForAction(w.button(key));
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, b->mapTo(&w, b->rect().center()));
        };
        bool stopped = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            if (w.listr->count() < 25)
                return;
            poll.stop();
            QVERIFY(MManager::Busy);
            click(QStringLiteral("stop"));
            stopped = w.state() == frmGenetico::State::Stopping;
        });
        poll.start(10);
        click(QStringLiteral("ricors"));
        QVERIFY(stopped);
        QVERIFY(listLines(w).indexOf(QRegularExpression(QStringLiteral("Interruzione Elaborazione .*"))) > 0);
        QVERIFY(!MManager::Busy);
        click(QStringLiteral("exit"));
        QVERIFY(!w.isVisible());
    }

    // The run's saves while another copy holds the data file, for writing (a save cannot begin)
    // or for reading (a save cannot commit): a refused save stores nothing and keeps its rows for
    // the next one. Held for the whole run, nothing is stored and one message, after the run, says
    // the results were lost; released during the run, the later saves store every result, those of
    // the first generation included, and nothing is said.
    void savesUnderAnotherCopysLock_data() {
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<bool>("released");
        QTest::newRow("write hold") << QByteArray("BEGIN IMMEDIATE") << false;
        QTest::newRow("read hold") << QByteArray("BEGIN") << false;
        QTest::newRow("write hold, released") << QByteArray("BEGIN IMMEDIATE") << true;
        QTest::newRow("read hold, released") << QByteArray("BEGIN") << true;
    }
    void savesUnderAnotherCopysLock() {
        QFETCH(QByteArray, hold);
        QFETCH(bool, released);
        Fixture f;
        f.quotes(400);
        frmGenetico w;
        QVERIFY(ShowShortRun(w));
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA busy_timeout = 300")));
        std::optional<LockHolder> other(std::in_place, MManager::DataDatabasePath, 8000, hold.constData());
        QVERIFY(other->tookTheLock());
        // Released once the first generation is listed: the first population's save was refused.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            if (listLines(w).filter(QRegularExpression(QStringLiteral("^001 "))).isEmpty())
                return;
            poll.stop();
            QVERIFY(rows(QStringLiteral("SELECT * FROM DatiGenetico")).isEmpty());
            other->release();
        });
        if (released)
            poll.start(10);
        else
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickRun(w);
        QCOMPARE(w.state(), frmGenetico::State::Idle);
        other.reset();
        const QList<QVariantList> stored = rows(QStringLiteral("SELECT Iterazione FROM DatiGenetico ORDER BY ID"));
        if (released) {
            QVERIFY(!stored.isEmpty());
            QCOMPARE(stored.first().first().toInt(), 0);
            QVERIFY(f.home.dialogs().shown.isEmpty());
        } else {
            QVERIFY(stored.isEmpty());
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            const QString message = f.home.dialogs().shown[0].text;
            QVERIFY2(message.contains(QStringLiteral("un'altra copia del programma")) &&
                         message.contains(QStringLiteral("non sono stati memorizzati e sono andati persi")),
                     qPrintable(message));
        }
        VERIFY_DIALOGS_DONE(f.home);
        QVERIFY(!MManager::Busy);
    }

    // Another copy deletes the security just before the run's first save: the file refuses every
    // result, nothing is stored, and one message after the run names the security and says the
    // results were not stored (never taken for results stored already).
    void aRunWhoseSecurityAnotherCopyDeleted() {
        Fixture f;
        f.quotes(400);
        frmGenetico w;
        QVERIFY(ShowShortRun(w));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            CopyAtStatement other(DataDatabase(), MManager::DataDatabasePath, "BEGIN",
                                  {QStringLiteral("DELETE FROM Titoli WHERE RN = 3")});
            ClickRun(w);
            QVERIFY(other.ran());
        }
        QCOMPARE(w.state(), frmGenetico::State::Idle);
        QVERIFY(rows(QStringLiteral("SELECT * FROM DatiGenetico")).isEmpty());
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        const QString message = f.home.dialogs().shown[0].text;
        const QRegularExpression told(
            QStringLiteral("^Errore: il titolo ALFA non è più nell'archivio: [0-9]+ risultati "
                           "dell'elaborazione non sono stati memorizzati\\.$"));
        QVERIFY2(told.match(message).hasMatch(), qPrintable(message));
        VERIFY_DIALOGS_DONE(f.home);
        QVERIFY(!MManager::Busy);
    }

    // A range without quotes: the header, the start line, then the end lines.
    void rangeWithoutQuotes() {
        Fixture f;
        const QString folder = f.home.path() + QStringLiteral("LogGenetico/");
        QVERIFY(QDir().mkpath(folder));
        frmGenetico w;
        w.tbToolBar_ButtonClick(QStringLiteral("ricors"));
        const QStringList log = logLines(folder);
        QCOMPARE(log.size(), 21);
        QVERIFY(log.at(17).startsWith(QLatin1String("Inizio Elaborazione   [")));
        QCOMPARE(log.at(18), QString());
        QVERIFY(log.at(19).startsWith(QLatin1String("Fine Elaborazione   [")));
        QCOMPARE(w.listr->count(), 2);
        QVERIFY(rows(QStringLiteral("SELECT * FROM DatiGenetico")).isEmpty());
    }

    // A run or a fitness whose quotes another copy's lock refuses says so, rather than end as if the
    // period held no quote; the optimiser that cannot read the security's parameters does not open.
    void quotesUnderAnotherCopysLock() {
        Fixture f;
        f.quotes(100);
        SetLockWaitTime(DataDatabase(), 300);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QCOMPARE(ExecRegisteredWindow(QStringLiteral("frmGenetico")), int(QDialog::Rejected));
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("i parametri del titolo")));
        }
        {
            // Parameters that cannot be read for another reason are no more the security's than the
            // ones in force: the window does not open either, and says why.
            const RefusedReads failing(DataDatabase(), "Titoli", "GGBaseStocastico");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QCOMPARE(ExecRegisteredWindow(QStringLiteral("frmGenetico")), int(QDialog::Rejected));
            QVERIFY(failing.refused() > 0);
            const QString text = f.home.dialogs().shown.last().text;
            QVERIFY2(text.startsWith(QStringLiteral("Errore: ")) && !text.contains(LockRefusalText()) &&
                         text.endsWith(QStringLiteral(": non è stato possibile leggere i parametri del titolo, e la "
                                                      "finestra non è stata aperta.")),
                     qPrintable(text));
        }
        frmGenetico w;
        w.t_ini->setText(QStringLiteral("01/01/2025"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString refused = QStringLiteral("Errore: ") + LockRefusalText() +
                                QStringLiteral(": non è stato possibile leggere le quotazioni di ALFA dal 01/01/2025 al "
                                               "11/12/2026; l'elaborazione non è stata eseguita.");
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            for (const char* key : {"ricors", "calc"}) {
                f.home.dialogs().expectMessage(QMessageBox::Ok);
                const QWidget* button = w.tbToolBar->widgetForAction(w.button(QLatin1String(key)));
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, button->mapTo(&w, button->rect().center()));
                QCOMPARE(w.state(), frmGenetico::State::Idle);
                QCOMPARE(f.home.dialogs().shown.last().text, refused);
            }
        }
        QVERIFY(rows(QStringLiteral("SELECT * FROM DatiGenetico")).isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    void refusedSettings() {
        Fixture f;
        frmGenetico w;
        const std::pair<QLineEdit*, const char*> cases[] = {
            {w.t_popol, "0"},          {w.t_gener, "-1"},        {w.t_xover, "1.5"},
            {w.t_ini, "31/02/2020"},  {w.t_popol, "1,2,3"},     {w.t_mutat, "0,0,1"},
            {w.t_capitale, "1,2,3"}, {w.t_capitale, ""},       {w.t_parlb[0], "abc"}};
        for (const auto& [box, text] : cases) {
            const QString kept = box->text();
            box->setText(QString::fromLatin1(text));
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            w.tbToolBar_ButtonClick(QStringLiteral("ricors"));
            box->setText(kept);
        }
        QCOMPARE(w.listr->count(), 0);
    }

    // Apply rounds halves to even into the editor's boxes; No changes nothing.
    void applyRounds() {
        Fixture f;
        QObject editor;
        QList<double> got;
        InstallPrimarySystemBoxes(&editor, [&](const QList<double>& v) { got = v; });
        frmGenetico w;
        const char* texts[] = {"62.5", "63.5", "63.27", "abc"};
        for (int i = 0; i < 4; ++i)
            w.t_parres[i]->setText(QString::fromLatin1(texts[i]));
        f.home.dialogs().expectMessage(QMessageBox::No);
        w.tbToolBar_ButtonClick(QStringLiteral("apply"));
        QVERIFY(got.isEmpty());
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w.tbToolBar_ButtonClick(QStringLiteral("apply"));
        QCOMPARE(got, (QList<double>{62, 64, 63, 0}));
        InstallPrimarySystemBoxes(nullptr, {});
    }

    // The trial with null parameters: the message, the focus on the first box, start and end lines.
    void trialNullAndListed() {
        Fixture f(0);
        f.quotes(200);
        frmGenetico w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.t_ini->setText(QStringLiteral("01/01/2025"));
        w.t_parres[4]->setText(QStringLiteral("0"));
        w.t_parres[5]->setText(QString());
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.tbToolBar_ButtonClick(QStringLiteral("calc"));
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Parametri nulli !!!  Reinserire per poter calcolare la Fitness."));
        QCOMPARE(w.listr->count(), 2);
        QVERIFY(w.listr->item(1)->text().startsWith(QLatin1String("Fine elaborazione   [")));
        QVERIFY(w.t_parres[4]->hasFocus());

        w.t_parres[4]->setText(QStringLiteral("3"));
        w.t_parres[5]->setText(QStringLiteral("12"));
        w.tbToolBar_ButtonClick(QStringLiteral("calc"));
        const QStringList list = listLines(w);
        QCOMPARE(list.at(1), QStringLiteral("operazione   rendimento %"));
        QVERIFY(list.contains(QStringLiteral("Simulazione completata")));
        QVERIFY(list.filter(QStringLiteral("Percentuale Totale di Rendimento:  ")).size() == 1);
        // The capital with the digits the trading rules' single holds, not the double's tail.
        const QString capital = w.t_capitale2->text();
        QVERIFY(!capital.isEmpty());
        QString digits = capital;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]"))).remove(QRegularExpression(QStringLiteral("^0+")));
        QVERIFY2(digits.size() <= 7 || !capital.contains(QLocale().decimalPoint()), qPrintable(capital));
    }

    // "&Seleziona": the row's values rounded into the editor's boxes, then into the open optimiser's.
    void gridSelectsRow() {
        Fixture f;
        sql(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, Iterazione, "
                           "Fitness, TSPrGGBaseRSI, TSPrSogliaRSI, TSPrGGBaseROC, TSPrGGMediaMROC) "
                           "VALUES (3, 1, '2026-12-11', 'x', 2, 3500, 14, 63.5, 20, 35)"));
        sql(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, Iterazione, "
                           "Fitness, TSPrGGBaseRSI, TSPrSogliaRSI, TSPrGGBaseROC, TSPrGGMediaMROC) "
                           "VALUES (3, 1, '2026-12-11', 'y', 2, 3400, 14, %1, 20, 35)")
                .arg(double(63.27f), 0, 'g', 17));
        sql(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, Iterazione, "
                           "Fitness, TSPrGGMediaM1) VALUES (3, 0, '2026-12-11', 'x', 2, 3500, 14)"));
        QObject editor;
        QList<double> got;
        InstallPrimarySystemBoxes(&editor, [&](const QList<double>& v) { got = v; });
        frmGenetico optimiser;
        frmDataGrid grid;
        QCOMPARE(grid.grid->model()->rowCount(), 2);
        QVERIFY(grid.grid->grdDataGrid->isColumnHidden(2));
        // A threshold stored in single precision shows as it was found.
        QCOMPARE(grid.grid->model()->index(1, 9).data().toString(), QStringLiteral("63.27"));
        grid.grid->grdDataGrid->selectRow(0);
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        grid.scegli_Click();
        QCOMPARE(got, (QList<double>{14, 64, 20, 35}));
        QCOMPARE(optimiser.t_parres[1]->text(), QStringLiteral("64"));
        InstallPrimarySystemBoxes(nullptr, {});
    }

    // Every column's caption and values whole, a long name, the long fitness and the description
    // included; the window stays within the screen.
    void gridShowsEveryColumnWhole() {
        Fixture f;
        sql(QStringLiteral("UPDATE Titoli SET Nome = 'Fondo Azionario Internazionale Grandi Società 001', "
                           "Paniere = 'Azionari Internazionali Paesi Emergenti' WHERE RN = 3"));
        sql(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, Iterazione, "
                           "Fitness, TSPrGGBaseRSI, TSPrSogliaRSI) VALUES (3, 1, '2026-12-11', "
                           "'RSI e ROC su 3 anni, commissioni incluse', 123, 1234567.891, 14, 63.27)"));
        frmDataGrid grid;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY2(CutColumns(grid.grid->grdDataGrid, false).isEmpty(), qPrintable(CutColumns(grid.grid->grdDataGrid, false)));
        QVERIFY(grid.screen()->availableGeometry().width() >= grid.frameGeometry().width());
    }

    void gridDeletesSelectedRowWithDel() {
        Fixture f;
        for (int i = 0; i < 2; ++i)
            sql(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, Iterazione, "
                               "Fitness, TSPrGGBaseRSI) VALUES (3, 1, '2026-12-11', 'x', 0, ?, ?)"),
                {3000 + i, 14 + i});
        frmDataGrid grid;
        grid.show();
        grid.grid->grdDataGrid->selectRow(0);
        QCOMPARE(grid.grid->model()->rowCount(), 2);
        QTest::keyClick(grid.grid->grdDataGrid, Qt::Key_Delete);
        // No question: the best row goes, the other and the security stay.
        QCOMPARE(grid.grid->model()->rowCount(), 1);
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT (SELECT Fitness FROM DatiGenetico), (SELECT COUNT(*) FROM Titoli)")) && q.next());
        QCOMPARE(q.value(0).toDouble(), 3000.0);
        QCOMPARE(q.value(1).toInt(), 1);
    }

    void gridThatCannotLoadCloses() {
        Fixture f;
        sql(QStringLiteral("DROP TABLE DatiGenetico"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        frmDataGrid grid;
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Error:")));
        QCOMPARE(grid.exec(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestOptimiserWindows)
#include "tst_windows.moc"
