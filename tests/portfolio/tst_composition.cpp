// The composition by fund category and the advisor's pages: their rules, and the two windows
// opened from the returns window as the user opens them, also while another copy holds the file.

#include "portfolio/advisor.h"
#include "portfolio/analysisgrid.h"
#include "portfolio/composition.h"
#include "portfolio/f_anap.h"
#include "portfolio/f_anapp.h"
#include "portfolio/frmtip.h"
#include "portfolio/portfolionames.h"
#include "portfolio/returns.h"
#include "portfoliofixture.h"
#include "core/lockwait.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"
#include "widgets/analysischart.h"
#include "widgets/dialgauge.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>

namespace {

// A lone carriage return, which ends each line of the advice pages that the tests below compare
// against.
const QString kR(QChar(13));

// Fits a list to the six category slots: missing entries stay as empty strings, and entries past
// the sixth are dropped. Six({planned, "10.00"}) therefore sets only the first two categories.
std::array<QString, 6> Six(const QStringList& texts) {
    std::array<QString, 6> out;
    for (int i = 0; i < 6 && i < texts.size(); ++i)
        out[i] = texts[i];
    return out;
}

// Reads one column of the six category rows, 1 to 6. Row 0 of the seven-row grid is left out.
QStringList Column(const QTableWidget* g, int col) {
    QStringList out;
    for (int row = 1; row <= 6; ++row)
        out << GridCellText(g, row, col);
    return out;
}

// The worked example: planned 50, 20, 10, 10, 10, 0; capitals 12,000 in equities, 6,000 in
// balanced funds and 2,000 in a basket of no category.
void AddExamplePortfolio() {
    // The planned split set here is what column 3 and the "DINAMICO" label show later in
    // windows().
    addPortfolio(1, "Pensione");
    sql(QStringLiteral(
        "UPDATE Portafogli SET PercAzionari = 50, PercBilanciati = 20, PercFlessibili = 10, "
        "PercObbligazionari = 10, PercLiquidita = 10, PercSicav = 0, Analisi = 'DINAMICO' WHERE RN = 1"));
    // The bracketed basket names decide the category. "Azionari Italia" counts as equities and
    // "bilanciati" as balanced funds. "Titoli Importati" has no category, so its capital is left
    // out of every row.
    addSecurity(10, "Alfa", "FONDO", "Azionari Italia");
    addSecurity(20, "Beta", "FONDO", "bilanciati");
    addSecurity(30, "Gamma", "TITOLO", "Titoli Importati");
    const QDate last(2002, 3, 14);
    // Each security closes at 12 on the same day, so each capital is quantity times 12: 1000 x 12
    // = 12,000, 500 x 12 = 6,000 and (2000 / 12) x 12 = 2,000.
    for (qint32 rn : {10, 20, 30})
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, 12)"),
            {rn, DbDate(last)});
    addOperation(1, 1, 10, DbDate(last), 12000, 1000, 12);
    addOperation(2, 1, 20, DbDate(last), 6000, 500, 12);
    addOperation(3, 1, 30, DbDate(last), 2000, 2000.0 / 12, 12);
    // The composition window works on the active portfolio, so its number and name must be set
    // before the window is opened. The name also ends up in the window title.
    MManager::ActivePortfolioRN = 1;
    MManager::ActivePortfolioName = QStringLiteral("Pensione");
}

// Returns null if the exec is refused, because nothing is then registered under the composition
// name.
f_anapp* OpenComposition() {
    ExecRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis));
    return qobject_cast<f_anapp*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis)));
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The category is taken from the text in brackets and depends on its first letter, in either
    // case: A gives 0, B 1, F 2, O 3, L 4 and S 5. Any other letter, an empty bracket or a title
    // without a bracket gives -1.
    void categories_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("category");
        QTest::newRow("equity") << "Alfa      (Azionari Italia)" << 0;
        QTest::newRow("lower case basket") << "Alfa      (azionari)" << 0;
        // "Fondi Italiani" starts with F, so it lands in slot 2, the same slot a flexible fund
        // would take.
        QTest::newRow("only the first letter counts") << "Beta      (Fondi Italiani)" << 2;
        QTest::newRow("bonds") << "Beta      (obbligazionari)" << 3;
        QTest::newRow("money market") << "Beta      (Liquidità)" << 4;
        QTest::newRow("sicav") << "Beta      (Sicav)" << 5;
        QTest::newRow("no category") << "Gamma      (Titoli Importati)" << -1;
        QTest::newRow("empty basket") << "Gamma      ()" << -1;
        // A second bracket pair in the name itself also gives -1, even though the last bracket
        // holds an equity basket.
        QTest::newRow("bracket in the name") << "Fondo X (EUR)      (Azionari)" << -1;
        QTest::newRow("no bracket") << "Gamma" << -1;
    }
    void categories() {
        QFETCH(QString, title);
        QFETCH(int, category);
        QCOMPARE(FundCategoryOfTitle(title), category);
    }

    // The "Gamma" line has no category, so the total is 12,000 + 6,000 = 18,000. The actual shares
    // are then 12,000 / 18,000 = 66.67 and 6,000 / 18,000 = 33.33, and each difference is actual
    // minus planned: 66.67 - 50 = 16.67 and 0 - 10 = -10.00.
    void composition() {
        const auto planned = Six({"50.00", "20.00", "10.00", "10.00", "10.00", "0.00"});
        const Composition c = ComputeComposition({{"Alfa      (Azionari Italia)", "12,000.000"},
                                                  {"Beta      (bilanciati)", "6,000.000"},
                                                  {"Gamma      (Titoli Importati)", "2,000.000"}},
                                                 planned);
        QCOMPARE(c.capitals, (std::array<double, 6>{12000, 6000, 0, 0, 0, 0}));
        QCOMPARE(PlainText2(c.actual[0]), QString("66.67"));
        QCOMPARE(PlainText2(c.actual[1]), QString("33.33"));
        QStringList differences;
        for (double d : c.differences)
            differences << PlainText2(d);
        QCOMPARE(differences, QStringList({"16.67", "13.33", "-10.00", "-10.00", "-10.00", "0.00"}));
        // The score is consistent with 4.69 per equity point, the 469 end of the scale, and 2.44
        // per balanced point: 66.67 x 4.69 + 33.33 x 2.44 ≈ 313 + 81 = 394.
        QCOMPARE(c.score, 394.0f);
        QCOMPARE(CompositionNeedle(c.score), 394.0);

        // Nothing counted: no division, the differences are minus the planned percentages.
        const Composition none = ComputeComposition({}, planned);
        // With no capital, the actual shares all stay zero instead of dividing by a zero total.
        QCOMPARE(none.actual, (std::array<double, 6>{}));
        QCOMPARE(none.differences, (std::array<double, 6>{-50, -20, -10, -10, -10, 0}));
        QCOMPARE(CompositionNeedle(none.score), 20.0);

        // The ends of the scale; an unreadable capital adds nothing.
        QCOMPARE(ComputeComposition({{"A (Azionari)", "5.000"}, {"B (Bilanciati)", "n/d"}}, {}).score,
                 469.0f);
        // An unreadable capital adds nothing, so the first case above is 100% equities, 469. A
        // lone SICAV is 100 x 0.2 = 20, the low end. The capital strings use a comma for thousands
        // and a dot for decimals.
        QCOMPARE(ComputeComposition({{"S (Sicav)", "1,234.500"}}, {}).score, 20.0f);
    }

    // The bands run from the absolute value, and the sign picks "positiva" or "negativa". Below 12
    // no grade is given. Then come "piccola" from 12, plain "differenza" from 20, "significativa"
    // from 35 and "notevole" from 65. Each row sits on a limit or just below it.
    void grades_data() {
        QTest::addColumn<float>("d");
        QTest::addColumn<QString>("grade");
        QTest::newRow("0") << 0.0f << "";
        QTest::newRow("11.99") << 11.99f << "";
        QTest::newRow("12") << 12.0f << "piccola differenza positiva";
        QTest::newRow("-12") << -12.0f << "piccola differenza negativa";
        QTest::newRow("19.99") << 19.99f << "piccola differenza positiva";
        QTest::newRow("-20") << -20.0f << "differenza negativa";
        QTest::newRow("35") << 35.0f << "differenza significativa positiva";
        QTest::newRow("64.99") << 64.99f << "differenza significativa positiva";
        QTest::newRow("-65") << -65.0f << "notevole differenza negativa";
    }
    void grades() {
        QFETCH(float, d);
        QFETCH(QString, grade);
        QCOMPARE(GradoDiff(d), grade);
    }

    // One category differs; the relative difference is rounded once to single precision.
    void gradeOfACategory_data() {
        // The graded value is the difference relative to the planned share, in percent. For 50 to
        // 60 this is 10 / 50 = 20, plain "differenza". For 5 to 5.6 it is 0.6 / 5 = 12, exactly on
        // the "piccola" limit once rounded to float.
        QTest::addColumn<QString>("planned");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("page0");
        QTest::newRow("50 to 60") << "50.00"
                                  << "60.00"
                                  << "- I Fondi Azionari presentano una differenza positiva.";
        QTest::newRow("5 to 5.6") << "5.00"
                                  << "5.60"
                                  << "- I Fondi Azionari presentano una piccola differenza positiva.";
        QTest::newRow("20 to 0") << "20.00"
                                 << "0.00"
                                 << "- I Fondi Azionari presentano una notevole differenza negativa.";
        // When the planned share is zero or empty, the difference itself is graded. Actual 15
        // falls in the 12 to 20 band, actual 70 in the band from 65, and 0 against 0 gives no
        // line.
        QTest::newRow("planned 0, actual 0") << "0.00"
                                             << "0.00"
                                             << "";
        QTest::newRow("planned 0, actual 15")
            << "0.00"
            << "15.00"
            << "- I Fondi Azionari presentano una piccola differenza positiva.";
        QTest::newRow("empty planned, actual 70")
            << ""
            << "70.00"
            << "- I Fondi Azionari presentano una notevole differenza positiva.";
    }
    void gradeOfACategory() {
        QFETCH(QString, planned);
        QFETCH(QString, actual);
        QFETCH(QString, page0);
        // The second category is 10 against 10, so it never adds a line of its own. Page 0
        // therefore holds only the equities line, or nothing at all.
        const AdvicePages p = DefAll(Six({planned, "10.00"}), Six({actual, "10.00"}));
        QCOMPARE(p.AdviceText[0], page0.isEmpty() ? QString() : page0 + kR);
    }

    // Relative differences are +20% for equities and -50% for both bonds and liquidity, so they
    // get "differenza" and "significativa" twice. Balanced, flexible and SICAV are unchanged and
    // so are not listed.
    void pages() {
        const AdvicePages p = DefAll(Six({"50.00", "20.00", "10.00", "10.00", "10.00", "0.00"}),
                                     Six({"60.00", "20.00", "10.00", "5.00", "5.00", "0.00"}));
        QCOMPARE(p.AdviceTitle, (std::array<QString, 3>{"Da notare che ...",
                                                        "Situazione attuale:", "Cosa si potrebbe fare ..."}));
        QCOMPARE(p.AdviceText[0],
                 "- I Fondi Azionari presentano una differenza positiva." + kR +
                     "- I Fondi Obbligazionari presentano una differenza significativa negativa." + kR +
                     "- I Fondi Liquidità presentano una differenza significativa negativa." + kR);
        QCOMPARE(p.AdviceText[1],
                 "Il Portafoglio risulta attualmente leggermente più dinamico del previsto." + kR);
        QCOMPARE(p.AdviceText[2], "Si consiglia di ritoccare leggermente la composizione del Portafoglio "
                                  "corrente, diminuendo le quote "
                                  "dei Fondi Azionari, Bilanciati e Flessibili e/o aumentando la presenza "
                                  "dei Fondi Obbligazionari, "
                                  "Liquidità e Sicav." +
                                      kR + kR +
                                      "Consultare il primo messaggio per verificare in dettaglio quali Fondi "
                                      "devono essere riequilibrati.");

        // Against a, b has equities at +500% and bonds at -66.7%, with liquidity at -75%, so all
        // three lines are "notevole". Swapping the pair in less turns the third page from
        // "diminuendo" to "aumentando".
        const auto a = Six({"10.00", "10.00", "10.00", "30.00", "40.00", "0.00"});
        const auto b = Six({"60.00", "10.00", "10.00", "10.00", "10.00", "0.00"});
        const AdvicePages more = DefAll(a, b);
        QCOMPARE(more.AdviceText[0],
                 "- I Fondi Azionari presentano una notevole differenza positiva." + kR +
                     "- I Fondi Obbligazionari presentano una notevole differenza negativa." + kR +
                     "- I Fondi Liquidità presentano una notevole differenza negativa." + kR);
        QCOMPARE(more.AdviceText[1],
                 "Il Portafoglio risulta attualmente molto più dinamico del previsto." + kR +
                     "Questo disequilibrio comporta un notevole aumento del rischio di investimento.");
        QVERIFY(more.AdviceText[2].startsWith(
            "Si consiglia di ritoccare molto la composizione del Portafoglio corrente, diminuendo "));
        const AdvicePages less = DefAll(b, a);
        QCOMPARE(less.AdviceText[1],
                 "Il Portafoglio risulta attualmente molto meno dinamico del previsto." + kR +
                     "Questo disequilibrio comporta una notevole staticità dell'investimento.");
        QVERIFY(less.AdviceText[2].startsWith("Si consiglia di ritoccare molto la composizione del "
                                              "Portafoglio corrente, aumentando le quote "));

        // Identical splits leave pages 0 and 2 empty; page 1 states that the portfolio conforms.
        const AdvicePages same = DefAll(a, a);
        QCOMPARE(same.AdviceText,
                 (std::array<QString, 3>{
                     "", "Il Portafoglio risulta attualmente conforme alle aspettative." + kR, ""}));
    }

    // The score difference against the first three band limits; only the SICAV row differs.
    void degrees_data() {
        // Only the SICAV row moves, at 0.2 points of score per percent. This gives 474.15 x 0.2 =
        // 94.83, 848.3 x 0.2 = 169.66 and 1222.5 x 0.2 = 244.5, and 0.01 gives 0.002, inside the
        // first band.
        QTest::addColumn<QString>("sicav");
        QTest::addColumn<QString>("page1");
        QTest::newRow("tiny") << "0.01"
                              << "leggermente più dinamico del previsto." + kR;
        QTest::newRow("94.83") << "474.15"
                               << "significativamente più dinamico del previsto." + kR +
                                      "Questo disequilibrio comporta un aumento del rischio di investimento.";
        QTest::newRow("169.66") << "848.3"
                                << "molto più dinamico del previsto." + kR +
                                       "Questo disequilibrio comporta un notevole aumento del rischio di "
                                       "investimento.";
        QTest::newRow("244.5") << "1222.5"
                               << "esageratamente più dinamico del previsto." + kR +
                                      "Questo disequilibrio comporta un eccessivo aumento del rischio di "
                                      "investimento.";
    }
    void degrees() {
        QFETCH(QString, sicav);
        QFETCH(QString, page1);
        // The other five slots are empty on both sides, so only the SICAV share changes the score
        // difference. The third page always ends with the advice to check the first page.
        const AdvicePages p = DefAll(Six({"", "", "", "", "", "0"}), Six({"", "", "", "", "", sicav}));
        QCOMPARE(p.AdviceText[1], "Il Portafoglio risulta attualmente " + page1);
        QVERIFY(p.AdviceText[2].endsWith("riequilibrati."));
    }

    // From the returns window's button, as the user goes; then the advisor over its grid.
    void windows() {
        PortfolioFixture f;
        AddExamplePortfolio();
        // The returns window has to be open and registered before its button can lead to the
        // composition.
        ExecRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis));
        auto* returns = OpenRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis));
        QVERIFY(returns);
        QPushButton* button = nullptr;
        // The button is found by its exact text, leading spaces included.
        for (auto* b : returns->findChildren<QPushButton*>())
            if (b->text() == "       &Analisi Composizione")
                button = b;
        QVERIFY(button && button->isEnabled());
        button->click();
        auto* w =
            qobject_cast<f_anapp*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis)));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString("f_anapp"));
        QCOMPARE(w->windowTitle(), QString("Analisi della Composizione del Portafoglio Pensione ..."));
        // The counter is 1 while the window is open and goes back to 0 when it closes, as checked
        // at the end of this test.
        QCOMPARE(MManager::CompositionWindowOpen, qint16(1));

        const QTableWidget* g = w->grid();
        QCOMPARE(g->rowCount(), 7);
        QCOMPARE(g->item(5, 1)->text(), QString("FONDI LIQUIDITÀ AREA EURO"));
        QCOMPARE(Column(g, 2), QStringList({"12,000.000", "6,000.000", "0.000", "0.000", "0.000", "0.000"}));
        QCOMPARE(Column(g, 3), QStringList({"50.00", "20.00", "10.00", "10.00", "10.00", "0.00"}));
        QCOMPARE(Column(g, 4), QStringList({"66.67", "33.33", "0.00", "0.00", "0.00", "0.00"}));
        QCOMPARE(Column(g, 5), QStringList({"16.67", "13.33", "-10.00", "-10.00", "-10.00", "0.00"}));
        // A negative difference (row 3, -10.00) is dark red, while the zero in row 6 is dark blue.
        QCOMPARE(g->item(3, 5)->foreground().color(), QColor(128, 0, 0));
        QCOMPARE(g->item(6, 5)->foreground().color(), QColor(0, 0, 128));
        QCOMPARE(w->plannedType()->text(), QString("DINAMICO"));
        // The needle shows the same 394 that composition() worked out for these capitals.
        QCOMPARE(w->gauge()->needleValue(), 394.0);
        QCOMPARE(w->chart(2)->data().series[0][0], std::optional<double>(66.67));
        QCOMPARE(w->chart(2)->data().labels, QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(w->chart(3)->data().series[0][0], std::optional<double>(50));
        QCOMPARE(w->chart(3)->data().legend, QStringList({"Pianif.", "Attuale"}));
        QCOMPARE(MManager::GridClipText, QString()); // filling copies nothing

        // Asked again while open: the same window, not computed again.
        button->click();
        QCOMPARE(OpenRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis)), w);

        QPointer<frmTip> tip;
        // The tip dialog is modal, so its checks run inside the callback while help_Click() is
        // still blocked waiting for it.
        WhenModalShows([&tip](QWidget* m) {
            tip = qobject_cast<frmTip*>(m);
            QVERIFY(tip);
            QVERIFY(!(tip->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(tip->windowTitle(), QString("Suggerimenti per l'Ottimizzazione ..."));
            QCOMPARE(tip->l_title->text(), QString("Da notare che ..."));
            QVERIFY(
                tip->l_text->text().startsWith("- I Fondi Azionari presentano una differenza positiva.\n"));
            // Going back from the first page stays on 0. Three forward clicks stop at the last
            // page, 2.
            tip->preced->click();
            QCOMPARE(tip->AdviceIndex, qint16(0));
            for (int i = 0; i < 3; ++i)
                tip->cmdNextTip->click();
            QCOMPARE(tip->AdviceIndex, qint16(2));
            QCOMPARE(tip->l_title->text(), QString("Cosa si potrebbe fare ..."));
            QTest::keyClick(tip, Qt::Key_Escape);
        });
        w->help_Click();
        QVERIFY(!tip); // Esc closed it, and the registry let it go

        WhenModalShows([](QWidget* m) {
            auto* t = qobject_cast<frmTip*>(m);
            QCOMPARE(t->pages().AdviceText[1],
                     "Il Portafoglio risulta attualmente leggermente più dinamico del previsto." + kR);
            QTest::keyClick(t, Qt::Key_Return);
        });
        QTest::keyClick(w, Qt::Key_Return); // the help button is the window's default
        w->close();
        // Closing the window lowers the open counter again.
        QCOMPARE(MManager::CompositionWindowOpen, qint16(0));
    }

    // Asked for from the returns window while another copy holds the file: after one wait the
    // composition does not open with figures it could not read, and says so; the returns stay.
    void underAnotherCopysLock() {
        PortfolioFixture f;
        AddExamplePortfolio();
        FrameMainForm frame;
        MManager::MainForm = &frame;
        QCOMPARE(ExecRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis)),
                 int(QDialog::Accepted));
        QWidget* returns = OpenRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis));
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        QPushButton* button = nullptr;
        for (auto* b : returns->findChildren<QPushButton*>())
            if (b->text() == "       &Analisi Composizione")
                button = b;
        QVERIFY(button);
        const QPoint at = button->mapTo(&frame.frame, button->rect().center());
        // Each read waits at most 1000 ms. The holder keeps its exclusive lock for 3000 ms, so the
        // read gives up while the lock is still held.
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            const LockWaits waits;
            QTest::mouseMove(frame.frame.windowHandle(), at);
            QTest::mouseClick(frame.frame.windowHandle(), Qt::LeftButton, {}, at);
            // Exactly one wait before the refusal, so the click neither retries nor waits for each
            // query it runs.
            QCOMPARE(waits.count(), 1);
        }
        // One message only: the refused load does not add a second error on top.
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") +
                     LoadRefusedText(QStringLiteral("la composizione del Portafoglio Pensione")));
        QVERIFY(!OpenRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis)));
        QCOMPARE(OpenRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis)), returns);
        CloseRegisteredWindows();
        MManager::MainForm = nullptr;
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Opened without the returns window, it loads it; a portfolio without securities nor row.
    void loadsTheReturnsWindow() {
        PortfolioFixture f;
        // Portfolio 7 has no row and no securities, so every capital is zero and the planned
        // column stays empty.
        MManager::ActivePortfolioRN = 7;
        f_anapp* w = OpenComposition();
        QVERIFY(w);
        QVERIFY(OpenRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis)));
        QCOMPARE(Column(w->grid(), 2), QStringList({"0.000", "0.000", "0.000", "0.000", "0.000", "0.000"}));
        QCOMPARE(Column(w->grid(), 3), QStringList({"", "", "", "", "", ""}));
        // With no planned shares, the differences are 0.00 and not minus a planned value.
        QCOMPARE(Column(w->grid(), 5), QStringList({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
        QCOMPARE(w->plannedType()->text(), QString());
        // No capital and no plan leave the needle at 20, the bottom of the scale.
        QCOMPARE(w->gauge()->needleValue(), 20.0);
    }
};

QTEST_MAIN(TestComposition)
#include "tst_composition.moc"
