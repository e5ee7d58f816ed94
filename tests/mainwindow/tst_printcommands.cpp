// The print commands: the printer set-up, the message of a closed window, a window printed to a
// PDF file as drawn text filling the page, the PDF file asked for without a printer, a failed
// print reported, a line chart recoloured for paper and back.

#include "core/mmanager.h"
#include "core/printing.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/printcommands.h"
#include "maintenancefixture.h"
#include "support/pdfpage.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QVBoxLayout>

namespace {
// An analysis window stand-in: a caption, a box with the focus and its text cursor, a grey
// backdrop up to its edges.
struct AnalysisStandIn {
    // The object name and the PortfolioStatsWindowOpen flag set below are what the "m_panap" tests
    // rely on to find an open analysis window to print.
    QWidget window;
    QLineEdit* box = nullptr;
    // The window is resized before it is shown, so it opens at the data row's size. That size
    // decides the page orientation checked later. The focus goes to the box after show, so the
    // print tests can check it is still there afterwards.
    explicit AnalysisStandIn(const QSize& size) {
        window.setObjectName(QStringLiteral("f_anap"));
        window.setWindowTitle(QStringLiteral("Analisi Statistica del Portafoglio"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Rendimento Medio Annuo del Portafoglio")));
        box = new QLineEdit(QStringLiteral("12/03/2024"));
        layout->addWidget(box);
        layout->addStretch();
        window.resize(size);
        window.show();
        window.activateWindow();
        box->setFocus();
        MManager::PortfolioStatsWindowOpen = 1;
    }
};

// A stand-in line chart: paints its background colour and remembers every palette it was given.
class ChartStandIn : public QWidget, public PrintableChart {
public:
    // Records each applyChartPalette call in order. The chart test clears it before printing and
    // then expects exactly two calls: the paper palette, then the screen one.
    QList<ChartPalette> applied;
    // Records the background used at each paint. After clearing, the first entry is the paint made
    // for the print.
    QList<QColor> paintedWith;
    // Holds the palette from the last applyChartPalette call and is default-constructed until
    // then. paintEvent reads its background.
    ChartPalette current;
    void applyChartPalette(const ChartPalette& palette) override {
        applied << palette;
        current = palette;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintedWith << current.background;
        QPainter(this).fillRect(rect(), current.background);
    }
};
} // namespace

// The base MaintenanceTest supplies home_, main_ and run, which every test below uses.
class TestPrintCommands : public MaintenanceTest {
    Q_OBJECT

private Q_SLOTS:
    // Builds one row per print entry. Each message is head + window description + tail, for
    // example "Stampa non possibile, la finestra dello Studio Grafico 1 deve essere aperta.".
    void closedWindowsGiveTheirMessage_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        const QString head = QStringLiteral("Stampa non possibile, la finestra ");
        const QString tail = QStringLiteral(" deve essere aperta.");
        QTest::newRow("m_panpse") << "m_panpse" << head + "del Sistema Esperto per l'Analisi del Portafoglio" + tail;
        QTest::newRow("m_panap") << "m_panap" << head + "dell'Analisi Statistica del Portafoglio" + tail;
        QTest::newRow("m_panapp") << "m_panapp" << head + "dell'Analisi della Composizione del Portafoglio" + tail;
        QTest::newRow("m_grafse") << "m_grafse" << head + "dell'Analisi Tecnica Avanzata del Titolo" + tail;
        QTest::newRow("m_panaf") << "m_panaf" << head + "dell'Analisi Statistica delle Quote di un Titolo" + tail;
        QTest::newRow("m_panafp") << "m_panafp" << head + "dell'Analisi delle Performance del Titolo" + tail;
        QTest::newRow("m_pgra1") << "m_pgra1" << head + "dello Studio Grafico 1" + tail;
        QTest::newRow("m_pgra2") << "m_pgra2" << head + "dello Studio Grafico 2" + tail;
        QTest::newRow("m_pgra3") << "m_pgra3" << head + "del Grafico Multiplo" + tail;
    }
    // An output file is set, but no matching window is open. The entry must then show exactly one
    // critical message titled "Velantis", answered by the queued Ok, and must write no file.
    void closedWindowsGiveTheirMessage() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        const QString pdf = home_->path() + QStringLiteral("stampa.pdf");
        main_->printer()->setOutputFileName(pdf);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(entry);
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text, message);
        QCOMPARE(home_->dialogs().shown.first().title, QStringLiteral("Velantis"));
        QCOMPARE(home_->dialogs().shown.first().icon, Dialogs::Icon::Critical);
        QVERIFY(!QFile::exists(pdf));
    }

    // Each row pairs a window shape with the page orientation expected for it: 600 x 300 is wider
    // than tall and goes landscape.
    void openWindowPrintsSharpAndFillsThePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("wide window, landscape page") << QSize(600, 300) << QPageLayout::Landscape;
        QTest::newRow("tall window, portrait page") << QSize(300, 500) << QPageLayout::Portrait;
    }
    void openWindowPrintsSharpAndFillsThePage() {
        QFETCH(QSize, size);
        QFETCH(QPageLayout::Orientation, orientation);
        AnalysisStandIn analysis(size);
        QVERIFY(QTest::qWaitForWindowActive(&analysis.window));
        const QString pdf = home_->path() + QStringLiteral("stampa.pdf");
        QPrinter* printer = main_->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // The layout is saved before printing so the checks at the end can show the command hands
        // the printer back as it found it. This holds even though the page orientation follows the
        // window.
        const QPageLayout own = printer->pageLayout();
        run("m_panap");
        QVERIFY(home_->dialogs().shown.isEmpty());
        const PdfPage page = ReadPdfPage(pdf, 50);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QCOMPARE(page.pages, 1);
        // Drawn text, not a picture of it.
        QVERIFY2(page.text.contains(QStringLiteral("Rendimento Medio Annuo del Portafoglio")), qPrintable(page.text));
        QVERIFY(page.text.contains(QStringLiteral("12/03/2024")));
        // Landscape is expected exactly when the printed picture is wider than tall.
        QCOMPARE(page.picture.width() > page.picture.height(), orientation == QPageLayout::Landscape);
        const QString fill = CheckFillsPrintableArea(page, own, 50);
        QVERIFY2(fill.isEmpty(), qPrintable(fill));
        // The printer and the box are as they were.
        QVERIFY(printer->pageLayout().isEquivalentTo(own));
        QVERIFY(!analysis.box->isReadOnly());
        QVERIFY(analysis.box->hasFocus());
    }

    // Each row traces the fit: scale by the smaller ratio, then centre. For 400 x 100 in 200 x
    // 300, the scale is min(0.5, 3) = 0.5, giving 200 x 50 at y = 20 + (300 - 50) / 2 = 145. For
    // 100 x 400 in 300 x 200, 0.5 gives 50 x 200 at x = 125. For 10 x 10, the scale is 20, giving
    // 200 x 200 at x = 50. A zero width gives an empty rectangle at the page centre.
    void placeOnPage_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("page");
        QTest::addColumn<QRectF>("placed");
        QTest::newRow("wider than the page") << QSizeF(400, 100) << QRectF(10, 20, 200, 300) << QRectF(10, 145, 200, 50);
        QTest::newRow("taller than the page") << QSizeF(100, 400) << QRectF(0, 0, 300, 200) << QRectF(125, 0, 50, 200);
        QTest::newRow("small, grows") << QSizeF(10, 10) << QRectF(0, 0, 300, 200) << QRectF(50, 0, 200, 200);
        QTest::newRow("no window") << QSizeF(0, 10) << QRectF(0, 0, 300, 200) << QRectF(150, 100, 0, 0);
    }
    void placeOnPage() {
        QFETCH(QSizeF, window);
        QFETCH(QRectF, page);
        QFETCH(QRectF, placed);
        QCOMPARE(PlaceOnPage(window, page), placed);
    }

    // With no printer name, the command must ask for a file. A cancelled file dialog prints
    // nothing and shows no message. A name without an extension is written with ".pdf" added.
    void withoutPrinterAsksForPdfFile() {
        AnalysisStandIn analysis(QSize(500, 300));
        QPrinter* printer = main_->printer();
        printer->setPrinterName(QString()); // no printer installed
        QVERIFY(!PrinterHasOutput(*printer));
        // A cancel prints nothing and says nothing.
        home_->dialogs().expectFiles({});
        run("m_panap");
        VERIFY_DIALOGS_DONE(*home_);
        QVERIFY(home_->dialogs().shown.isEmpty());
        // A name without an extension gets ".pdf".
        const QString pdf = home_->path() + QStringLiteral("analisi");
        // The file dialog answers with a path that has no extension, so the test reads the file at
        // that path plus ".pdf".
        home_->dialogs().expectFiles({pdf});
        run("m_panap");
        VERIFY_DIALOGS_DONE(*home_);
        QVERIFY(home_->dialogs().shown.isEmpty());
        const PdfPage page = ReadPdfPage(pdf + QStringLiteral(".pdf"), 30);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QVERIFY(page.text.contains(QStringLiteral("Rendimento Medio Annuo del Portafoglio")));
        // The next print asks again.
        QVERIFY(!PrinterHasOutput(*printer));
    }

    // The "manca" folder is never created, so writing the PDF fails. The message must quote the
    // path with native separators, and no file may be left behind.
    void failedPrintSaysSo() {
        AnalysisStandIn analysis(QSize(500, 300));
        const QString pdf = home_->path() + QStringLiteral("manca/stampa.pdf");
        main_->printer()->setOutputFormat(QPrinter::PdfFormat);
        main_->printer()->setOutputFileName(pdf);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        run("m_panap");
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text,
                 QStringLiteral("Errore: stampa non riuscita, impossibile scrivere il file ") +
                     QDir::toNativeSeparators(pdf));
        QCOMPARE(home_->dialogs().shown.first().icon, Dialogs::Icon::Critical);
        QVERIFY(!QFile::exists(pdf));
    }

    void lineChartPrintedOnPaperColoursAndGivenBack_data() {
        QTest::addColumn<bool>("printerWorks");
        QTest::newRow("printed") << true;
        QTest::newRow("printing fails") << false;
    }
    // The four chart style colours become the screen palette in the same order. The chart must get
    // the paper palette for the print and then its screen palette back, whether or not the print
    // succeeds.
    void lineChartPrintedOnPaperColoursAndGivenBack() {
        QFETCH(bool, printerWorks);
        MManager::ChartSettings.ChartStyleSettings.ColoreStitoloGrafico = {0, 0, 64};
        MManager::ChartSettings.ChartStyleSettings.ColoreStitoloLegenda = {0, 64, 0};
        MManager::ChartSettings.ChartStyleSettings.ColoreAsseX = {255, 255, 0};
        MManager::ChartSettings.ChartStyleSettings.ColoreAsseY = {0, 255, 255};
        const ChartPalette screen = ChartScreenPalette(MManager::ChartSettings.ChartStyleSettings);
        QCOMPARE(screen, (ChartPalette{QColor(0, 0, 64), QColor(0, 64, 0), QColor(255, 255, 0), QColor(0, 255, 255)}));
        QWidget window;
        window.setObjectName(QStringLiteral("f_graph2"));
        auto* chart = new ChartStandIn;
        chart->setParent(&window);
        chart->resize(300, 200);
        chart->applyChartPalette(screen);
        window.show();
        MManager::Study2WindowOpen = 1;
        main_->printer()->setOutputFormat(QPrinter::PdfFormat);
        main_->printer()->setOutputFileName(printerWorks ? home_->path() + QStringLiteral("grafico.pdf")
                                                         : home_->path() + QStringLiteral("manca/grafico.pdf"));
        // These clear what setup recorded: the apply call at 403 and any paint caused by show.
        // Only the print's own calls are left to compare.
        chart->applied.clear();
        chart->paintedWith.clear();
        if (!printerWorks)
            home_->dialogs().expectMessage(QMessageBox::Ok);
        run("m_pgra2");
        // The screen palette is applied last even when the print fails, so the chart ends up in
        // its screen colours.
        QCOMPARE(chart->applied, (QList<ChartPalette>{ChartPrintPalette(), screen}));
        QCOMPARE(ChartPrintPalette(), (ChartPalette{Qt::white, Qt::white, Qt::black, Qt::black}));
        if (printerWorks)
            QCOMPARE(chart->paintedWith.value(0), QColor(Qt::white)); // the image printed is the paper one
        QCOMPARE(QFile::exists(home_->path() + QStringLiteral("grafico.pdf")), printerWorks);
        QCOMPARE(home_->dialogs().shown.size(), printerWorks ? 0 : 1); // a failed print says so
    }

    // The set-up dialog is answered with a cancel, so the printer object and its page layout must
    // stay as they were before.
    void printerSetupShowsTheOnePrinter() {
        QPrinter* printer = main_->printer();
        const QPageLayout layout = printer->pageLayout();
        home_->dialogs().expectPrinterSetup(false);
        run("m_setup");
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(main_->printer(), printer);
        QVERIFY(printer->pageLayout().isEquivalentTo(layout));
    }
};

QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
