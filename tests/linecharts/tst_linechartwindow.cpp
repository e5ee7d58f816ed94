// The line-chart window with each profile: opening and flags, the right-button menu, the
// drawing's exits, redrawing from the chart options, printing, the clipboard, the chart's painting,
// the frame's menu bar while a chart is the active child, and a drawing whose read another copy of
// the program refuses.

#include "core/lockwait.h"
#include "core/names.h"
#include "core/printing.h"
#include "core/windowregistry.h"
#include "linecharts/f_prefer.h"
#include "linecharts/linechart.h"
#include "linecharts/lineengine.h"
#include "linecharts/studies.h"
#include "linechartsfixture.h"
#include "mainwindow/frmmain.h"
#include "support/lockatstatement.h"
#include "support/lockholder.h"
#include "support/pdfpage.h"
#include "support/recordingmainform.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

namespace {
// Records the chart's background each time it is painted.
class PaintWatch : public QObject {
public:
    // Installs itself as an event filter on the chart, so every event the chart receives passes
    // through eventFilter first.
    explicit PaintWatch(LineChart* chart) : chart_(chart) { chart->installEventFilter(this); }
    // One entry for each paint of the chart, in order. The first is the backdrop the chart held
    // when its first paint after the watch began was delivered.
    QList<RgbTriple> backgrounds;

protected:
    // Reads the model's backdrop fill as the Paint event arrives, before the chart paints. It
    // returns false, so the event still reaches the chart and the painting happens as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == chart_ && event->type() == QEvent::Paint)
            backgrounds << chart_->model().look.backdrop.fill;
        return false;
    }

private:
    LineChart* chart_;
};

// The chart options, once they show, closed with a click on Ok.
void WhenOptionsShowPressOk() {
    // The callback runs once the modal is shown. It fails the test if the modal is not the chart
    // options, and waits for it to be exposed so the click lands on a mapped window.
    WhenModalShows([](QWidget* modal) {
        auto* options = qobject_cast<f_prefer*>(modal);
        QVERIFY(options);
        QVERIFY(QTest::qWaitForWindowExposed(options));
        // The click goes to the dialog's window handle, so the Ok button's centre is mapped into
        // the dialog's own coordinates first.
        QTest::mouseClick(options->windowHandle(), Qt::LeftButton, {},
                          options->ok->mapTo(options, options->ok->rect().center()));
    });
}

// Builds the shared setup: test databases, a recording main form, the registered line charts, and
// one security with 40 quotes.
struct Fixture {
    TestHome home;
    PrintingMainForm main;
    Fixture() {
        // Nothing in these tests can run without the databases, so failing to open them stops the
        // whole run.
        if (!home.openDatabases())
            qFatal("no databases");
        // The window code reports through this form. The tests read its status texts, its value
        // and its printer from f.main.
        MManager::MainForm = &main;
        // securityNotFound expects this caption as the title of its error message.
        MManager::MainCaption = QStringLiteral("Velantis");
        RegisterLineCharts();
        addSecurity(1, QStringLiteral("ENI"));
        // A quote every second day, with closes cycling from 10 to 16. For example, i = 0 gives 1
        // March 2024 at 10, i = 7 gives 10 again, and i = 39 gives 18 May 2024 at 14, which is 78
        // days after the first quote.
        for (int i = 0; i < 40; ++i)
            addQuote(1, QDate(2024, 3, 1).addDays(i * 2), 10.0 + (i % 7));
        setStudies(QStringLiteral("ENI"));
    }
    // The registry is cleared while the main form still exists, and only then is the pointer to
    // that member form reset. No window of one test carries over into the next.
    ~Fixture() {
        WindowRegistry::clear();
        MManager::MainForm = nullptr;
    }
    // Asks for the window by its registered name and then looks it up. It returns null if nothing
    // opened or if the window is not a LineChartWindow. The exposure result is discarded, so a
    // slow show does not fail here.
    LineChartWindow* open(const QString& name) {
        ExecRegisteredWindow(name);
        auto* w = qobject_cast<LineChartWindow*>(OpenRegisteredWindow(name));
        if (w)
            (void)QTest::qWaitForWindowExposed(w);
        return w;
    }
};

// A shorthand for the style record the drawing reads, used to compare the chart's look against the
// current settings.
const ChartStyleSettingsRecord& style() {
    return MManager::ChartSettings.ChartStyleSettings;
}

// A page that keeps the texts painted on it: each as drawn, with the box it takes on the page and
// the direction it reads in (1, 0 across; 0, 1 downward).
class TextPage : public QPaintDevice {
public:
    // One text item as the painter handed it over.
    struct Piece {
        QString text;
        QRectF box;
        // The page-space image of one unit step along the baseline. An unrotated label gives (1,
        // 0); a label turned a quarter clockwise gives (0, 1).
        QPointF direction;
    };
    // Filled in paint order; a fresh page starts empty.
    QList<Piece> pieces;

    explicit TextPage(QSize size) : size_(size), engine_(this) {}
    // The engine is a mutable member, so this const method can hand out a non-const pointer to it.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Fixed at 96 dpi, 32-bit depth and a pixel ratio of 1, so painted coordinates are the chart's
    // own logical pixels, one for one.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // With a device pixel ratio of 1, the scaled ratio is just the scale factor itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claims every feature so that QPainter passes text to drawTextItem as text, rather than
        // emulating it with other primitives.
        explicit Engine(TextPage* page) : QPaintEngine(AllFeatures), page_(page) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        // Only the transform is kept; it is what turns each text's box and direction into page
        // coordinates.
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        // Everything other than text is accepted and dropped, so only the texts remain on the
        // page.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QFontMetricsF m(item.font());
            // The box in painter coordinates: it starts at the pen position, its top is the
            // baseline minus the ascent, and it takes the text's advance and the font's height.
            const QRectF ink(p.x(), p.y() - m.ascent(), m.horizontalAdvance(item.text()), m.height());
            const QPointF origin = transform_.map(p);
            // mapRect yields the upright bounding box of the mapped rectangle. Subtracting the
            // mapped origin removes the translation, so under a quarter turn (1, 0) becomes (0,
            // 1).
            page_->pieces.push_back({item.text(), transform_.mapRect(ink), transform_.map(p + QPointF(1, 0)) - origin});
        }

    private:
        TextPage* page_;
        QTransform transform_;
    };
    QSize size_;
    // Mutable so paintEngine, a const method, can return it.
    mutable Engine engine_;
};

// The texts a chart paints at its size.
QList<TextPage::Piece> PaintedTexts(LineChart& chart) {
    // The page takes the chart's size, so the recorded boxes line up with the chart's own
    // coordinates.
    TextPage page(chart.size());
    chart.render(&page);
    return page.pieces;
}
} // namespace

// QTest runs each private slot as a test function, with its _data slot supplying the rows.
class TestLineChartWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. An image left on the clipboard by an earlier test cannot
    // satisfy copiesToClipboard.
    void init() { QGuiApplication::clipboard()->clear(); }
    void profiles_data();
    void profiles();
    void rightButtonOnly();
    void securityNotFound_data();
    void securityNotFound();
    void noQuotes();
    void redrawOrOpen();
    void aRefusedReadShowsNoChart_data();
    void aRefusedReadShowsNoChart();
    void aFailedReadOpensNoStudy_data();
    void aFailedReadOpensNoStudy();
    void printsOnPaperAndGivesColoursBack_data();
    void printsOnPaperAndGivesColoursBack();
    void copiesToClipboard();
    void paintsDegenerateSettings();
    void yLabelsStayInsideTheChart();
    void labelsTakeTheStudiesLayout();
    void labelsAcrossAndWrapped();
    void yLabelsShowTheScaleExactly();
    void aPennyStockFillsItsScale();
    void frameMenuBarShowsCommands();
    void frameShortcutsWorkUnderTheChartsMenu();
};

// Each row gives the registered name, the caption expected with the fixture's security ENI, and
// the text of the profile's print item.
void TestLineChartWindow::profiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("print");
    QTest::newRow("study 1") << "f_graph" << "Studio Grafico 1:  ENI  [MIB]" << "Stampa Studio Grafico 1";
    QTest::newRow("study 2") << "f_graph2" << "Studio Grafico 2:  ENI  [MIB]" << "Stampa Studio Grafico 2";
    QTest::newRow("multiple") << "f_graph3" << "Grafico Multiplo ..." << "Stampa Grafico Multiplo";
}

void TestLineChartWindow::profiles() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, print);
    Fixture f;
    // A reference, so reads after close see the flag's new value. Any name other than the first
    // two falls to the multiple chart's flag.
    qint16& flag = name == QLatin1String("f_graph")    ? MManager::Study1WindowOpen
                   : name == QLatin1String("f_graph2") ? MManager::Study2WindowOpen
                                                       : MManager::MultiChartWindowOpen;
    LineChartWindow* w = f.open(name);
    QVERIFY(w);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(flag, qint16(1));
    QVERIFY(MManager::ChildWindowOpen);
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(w->minimumSize(), QSize(267, 187));
    // Asked for less than its minimum, the window keeps at least 267 by 187.
    w->resize(100, 100);
    QVERIFY(w->width() >= 267 && w->height() >= 187);
    QCOMPARE(w->chart()->geometry(), w->rect()); // the chart fills the window
    // 79 is one more than the 78 days between the fixture's first and last quote.
    QCOMPARE(w->chart()->model().data.rowLabels.size(), 79);
    QCOMPARE(MManager::CurrentSecurityRN, 1);
    QStringList items;
    // Separators are written as "-" so the whole menu compares as one list.
    for (QAction* a : w->commandsMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(w->commandsMenu()->title(), QStringLiteral("Comandi"));
    QCOMPARE(items, (QStringList{"Copia negli Appunti di Windows", "-", "Impostazione &Stampante ...", print}));
    // Asked again, the one window comes forward.
    ExecRegisteredWindow(name);
    // The second request gives back the same pointer, so no second window was made.
    QCOMPARE(OpenRegisteredWindow(name), w);
    // Closing resets both the profile's flag and the shared child-window flag.
    w->close();
    QCOMPARE(flag, qint16(0));
    QVERIFY(!MManager::ChildWindowOpen);
}

void TestLineChartWindow::rightButtonOnly() {
    Fixture f;
    LineChartWindow* w = f.open(QLatin1String(Names::Study1Window));
    QMenu* menu = w->commandsMenu();
    // Left and middle presses must not pop up the menu.
    QTest::mousePress(w->chart(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mousePress(w->chart(), Qt::MiddleButton, {}, QPoint(50, 50));
    QVERIFY(!menu->isVisible());
    QTest::mousePress(w->chart(), Qt::RightButton, {}, QPoint(50, 50));
    // QTRY, because the popup may only become visible after the event loop runs.
    QTRY_VERIFY(menu->isVisible());
    // Closed so the popup does not linger into the next test.
    menu->close();
}

void TestLineChartWindow::securityNotFound_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("busyText");
    // busyText is the status text expected to appear at some point during the drawing.
    QTest::newRow("study 2") << "f_graph2" << "Studio Grafico 2:  ASSENTE  [MIB]"
                             << "Elaborazione dello Studio Grafico ...";
    // The multiple chart finds its second security and fails at its third, so the failure comes
    // part way through its slots.
    QTest::newRow("multiple, third slot") << "f_graph3" << "Grafico Multiplo ..."
                                          << "Elaborazione del Grafico Multiplo ...";
}

void TestLineChartWindow::securityNotFound() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, busyText);
    Fixture f;
    LineChartWindow* w = f.open(name);
    // A copy of the data, to show that a failed draw leaves the chart's data untouched.
    const ChartData before = w->chart()->model().data;
    MManager::ChartSettings.Study2Settings.NomeTitolo2 = QStringLiteral("ASSENTE");
    MManager::ChartSettings.MultiChartSettings.NomeTitoloM2 = QStringLiteral("ENI");
    MManager::ChartSettings.MultiChartSettings.NomeTitoloM3 = QStringLiteral("ASSENTE");
    // Set before the draw. The check at the end shows the look was applied even though the data
    // was not.
    MManager::ChartSettings.ChartStyleSettings.ColoreStitoloGrafico = {1, 2, 3};
    // Queues Ok as the answer to one message box, so the draw's error message does not block.
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    w->DrawGraph();
    QCOMPARE(f.home.dialogs().shown.size(), 1);
    QCOMPARE(f.home.dialogs().shown[0].text, QStringLiteral("Titolo o Indice non trovato in Archivio !!!   "
                                                             "Riselezionare nelle Impostazioni dei Grafici ..."));
    QCOMPARE(f.home.dialogs().shown[0].icon, Dialogs::Icon::Critical);
    QCOMPARE(f.home.dialogs().shown[0].title, QStringLiteral("Velantis"));
    // A security that is not found leaves no current security, recorded as 0.
    QCOMPARE(MManager::CurrentSecurityRN, 0);
    QCOMPARE(w->chart()->model().data, before);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->chart()->model().look.backdrop.fill, (RgbTriple{1, 2, 3})); // the look comes first
    // The busy state ended with the message.
    QVERIFY(!MManager::Busy);
    // The last status text is the idle one. Earlier texts are kept in texts, where the busy text
    // must appear, and the form's value is back to 0.
    QCOMPARE(f.main.text, QStringLiteral("Nessun Portafoglio Attivo."));
    QVERIFY(f.main.texts.contains(busyText));
    QCOMPARE(f.main.value, 0);
}

void TestLineChartWindow::noQuotes() {
    // The current security is set to 77 and the start date beyond every quote, so ENI is found but
    // no quote falls in range.
    Fixture f;
    LineChartWindow* w = f.open(QLatin1String(Names::Study1Window));
    const ChartData before = w->chart()->model().data;
    MManager::CurrentSecurityRN = 77;
    MManager::ChartSettings.Study1Settings.DataInizio = QDate(2030, 1, 1);
    // Cleared so that last() below comes from this draw alone.
    f.main.texts.clear();
    w->DrawGraph();
    // No quotes in range is not an error: no message is shown and the old data stays.
    QVERIFY(f.home.dialogs().shown.isEmpty());
    // The security found by name becomes current again, replacing 77.
    QCOMPARE(MManager::CurrentSecurityRN, 1);
    QCOMPARE(w->chart()->model().data, before);
    QVERIFY(!MManager::Busy);
    QCOMPARE(f.main.texts.last(), QStringLiteral("Nessun Portafoglio Attivo."));
}

void TestLineChartWindow::redrawOrOpen() {
    Fixture f;
    // Mode 1 opens nothing.
    RedrawOrOpenLineCharts(1);
    QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::Study1Window)));
    QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::MultiChartWindow)));
    // Mode 4 opens the multiple chart only.
    RedrawOrOpenLineCharts(4);
    // The same registry lookup the tests use elsewhere; a null result means no window of that name
    // is registered.
    auto* multiple = qobject_cast<LineChartWindow*>(OpenRegisteredWindow(QLatin1String(Names::MultiChartWindow)));
    QVERIFY(multiple);
    QVERIFY(QTest::qWaitForWindowExposed(multiple));
    QCOMPARE(MManager::MultiChartWindowOpen, qint16(1));
    QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::Study1Window)));
    // Mode 2 opens study 1.
    RedrawOrOpenLineCharts(2);
    auto* one = qobject_cast<LineChartWindow*>(OpenRegisteredWindow(QLatin1String(Names::Study1Window)));
    QVERIFY(one);
    QVERIFY(QTest::qWaitForWindowExposed(one));
    QCOMPARE(MManager::Study1WindowOpen, qint16(1));
    // Mode 3 opens study 2 and redraws study 1 where it stands.
    RedrawOrOpenLineCharts(3);
    auto* two = qobject_cast<LineChartWindow*>(OpenRegisteredWindow(QLatin1String(Names::Study2Window)));
    QVERIFY(two);
    QVERIFY(QTest::qWaitForWindowExposed(two));
    // The missing-values setting is changed for each profile after all three windows are open, so
    // each window's value at row 1 shows that it was redrawn with its own setting.
    MManager::ChartSettings.Study1Settings.Mancanti = QStringLiteral("NULLI");
    MManager::ChartSettings.Study2Settings.Mancanti2 = QStringLiteral("LINEARI");
    MManager::ChartSettings.MultiChartSettings.MancantiGraficoMultiplo = QStringLiteral("LINEARI");
    // Study 2 is made active so the next call must find study 1 by its name, not as the active
    // window.
    two->activateWindow();
    RedrawOrOpenLineCharts(2);
    QCOMPARE(OpenRegisteredWindow(QLatin1String(Names::Study1Window)), one);
    QCOMPARE(one->chart()->model().data.series[0].values.value(1), 0.0f);   // redrawn with NULLI
    QCOMPARE(two->chart()->model().data.series[0].values.value(1), 10.0f);  // redrawn with LINEARI
    QCOMPARE(multiple->chart()->model().data.series[0].values.value(1), 10.0f);
    QCOMPARE(multiple->windowTitle(), QStringLiteral("Grafico Multiplo ..."));
    QCOMPARE(MManager::CurrentSecurityRN, 1);
}

// "Ok" in the chart options while another copy holds the whole file: a chart to open does not
// open, one open keeps the chart, caption and current security it had, though its security was
// changed to another; one wait, and the message names the window.
void TestLineChartWindow::aRefusedReadShowsNoChart_data() {
    // Each row gives the window, the options mode that should redraw or open it, and whether it is
    // open before Ok.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("open");
    QTest::newRow("study 1 to open") << "f_graph" << 2 << false;
    QTest::newRow("multiple chart to open") << "f_graph3" << 4 << false;
    QTest::newRow("study 1 open") << "f_graph" << 2 << true;
}

void TestLineChartWindow::aRefusedReadShowsNoChart() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, open);
    Fixture f;
    // A second security with a single quote, so switching the settings to it needs a fresh read of
    // quotes.
    addSecurity(2, QStringLiteral("ACEA"));
    addQuote(2, QDate(2024, 3, 4), 7);
    // For a window still to be opened, w stays null; the registry lookup after the failure must
    // also give null.
    LineChartWindow* w = open ? f.open(name) : nullptr;
    const ChartData before = w ? w->chart()->model().data : ChartData{};
    const QString caption = w ? w->windowTitle() : QString();
    MManager::CurrentSecurityRN = 1;
    MManager::ChartSettings.Study1Settings.NomeTitolo = QStringLiteral("ACEA");
    MManager::ChartSettings.MultiChartSettings.NomeTitoloM1 = QStringLiteral("ACEA");
    // The options' Ok uses this mode to pick which charts to redraw or open. Mode 2 is study 1 and
    // mode 4 is the multiple chart, as in redrawOrOpen.
    MManager::ChartDialogMode = qint16(mode);
    // Armed before the options are executed, because the options are modal and their exec blocks
    // until Ok is clicked.
    WhenOptionsShowPressOk();
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    // The holder below keeps the file for 3000, longer than the 1000 allowed to wait here, so the
    // read is refused rather than delayed.
    SetLockWaitTime(DataDatabase(), 1000);
    {
        // An exclusive transaction on the data database from a separate connection, as another
        // copy of the program would hold it.
        LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
        // Counts lock waits from its construction, so exactly one wait means the read was
        // attempted once and not retried.
        const LockWaits waits;
        ExecRegisteredWindow(QLatin1String(Names::ChartOptions));
        QCOMPARE(waits.count(), 1);
    }
    VERIFY_DIALOGS_DONE(f.home);
    const QString unread = name == QLatin1String("f_graph")
                               ? QStringLiteral("le quotazioni della finestra \"Studio Grafico 1\"")
                               : QStringLiteral("le quotazioni della finestra \"Grafico Multiplo\"");
    QCOMPARE(f.home.dialogs().shown[0].text,
             QStringLiteral("Errore: ") + (open ? RereadRefusedText(unread) : LoadRefusedText(unread)));
    QCOMPARE(MManager::CurrentSecurityRN, 1);
    QVERIFY(!MManager::Busy);
    // Runs pending deferred deletions, so a window scheduled for deletion has left the registry
    // before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(OpenRegisteredWindow(name), w);
    if (!open) {
        // A window that never opened leaves its open flag at 0.
        QCOMPARE(name == QLatin1String("f_graph") ? MManager::Study1WindowOpen
                                                  : MManager::MultiChartWindowOpen,
                 qint16(0));
        return;
    }
    QCOMPARE(w->chart()->model().data, before);
    QCOMPARE(w->windowTitle(), caption);
}

// F8 then Ok in the chart options, in the program's frame, while the study cannot read: another copy
// holds the file from before F8, or takes it as the study reads its quotes, for longer than the busy
// time; or the quotes cannot be read for another reason. One message, after one wait at most, and no
// chart opens, empty or otherwise; the current security stays as it was.
void TestLineChartWindow::aFailedReadOpensNoStudy_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("file held before F8") << "held";
    QTest::newRow("file taken at the quotes") << "quotes";
    QTest::newRow("quotes unreadable") << "unreadable";
}

// Builds its own setup around a real frame instead of Fixture, because F8 has to go through the
// frame's keys.
void TestLineChartWindow::aFailedReadOpensNoStudy() {
    QFETCH(QString, failure);
    TestHome home;
    QVERIFY(home.openDatabases());
    RegisterLineCharts();
    MManager::HelpLevels.FlagLivello3 = false;
    addSecurity(1, QStringLiteral("ENI"));
    for (int i = 0; i < 40; ++i)
        addQuote(1, QDate(2024, 3, 1).addDays(i * 2), 10.0 + (i % 7));
    setStudies(QStringLiteral("ENI"));
    // Not the fixture's security, so the last check shows that a failed open leaves the current
    // security as it was.
    MManager::CurrentSecurityRN = 7;
    // Held in a unique_ptr so it can be destroyed at the end, in the order chosen below.
    auto frame = std::make_unique<frmMain>();
    MManager::MainForm = frame.get();
    frame->show();
    // The frame must be active for F8 to reach it.
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    WhenOptionsShowPressOk();
    home.dialogs().expectMessage(QMessageBox::Ok);
    SetLockWaitTime(DataDatabase(), 1000);
    // Only one failure is set up in each row. Optionals let each be created and released
    // explicitly.
    std::optional<LockHolder> held;
    std::optional<LockAtStatement> atQuotes;
    if (failure == QLatin1String("held"))
        held.emplace(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
    else if (failure == QLatin1String("quotes"))
        atQuotes.emplace(DataDatabase(), MManager::DataDatabasePath, "Chiusura, Differenza FROM Valori", 3000);
    else
        sql(QStringLiteral("ALTER TABLE Valori RENAME TO ValoriAltrove"));
    const LockWaits waits;
    QTest::keyClick(frame->windowHandle(), Qt::Key_F8);
    // QTRY, because the message is shown from the event loop after the key press.
    QTRY_COMPARE(home.dialogs().shown.size(), 1);
    QCOMPARE(waits.count(), failure == QLatin1String("unreadable") ? 0 : 1);
    QVERIFY(!atQuotes || atQuotes->taken());
    const QString unread = QStringLiteral("le quotazioni della finestra \"Studio Grafico 1\"");
    // For the unreadable case only the ending of the message is fixed; its start is not compared.
    if (failure == QLatin1String("unreadable"))
        QVERIFY2(home.dialogs().shown[0].text.endsWith(
                     QStringLiteral(": non è stato possibile leggere %1, e la finestra non è stata aperta.").arg(unread)),
                 qPrintable(home.dialogs().shown[0].text));
    else
        QCOMPARE(home.dialogs().shown[0].text, QStringLiteral("Errore: ") + LoadRefusedText(unread));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::Study1Window)));
    // Not just unregistered: the frame's MDI area holds no subwindow at all.
    QVERIFY(frame->mdiArea()->subWindowList().isEmpty());
    QCOMPARE(MManager::Study1WindowOpen, qint16(0));
    QCOMPARE(MManager::CurrentSecurityRN, 7);
    VERIFY_DIALOGS_DONE(home);
    // The lock and the frame are released before the main form pointer and the registry are reset,
    // mirroring Fixture's destructor.
    held.reset();
    atQuotes.reset();
    frame.reset();
    MManager::MainForm = nullptr;
    WindowRegistry::clear();
}

void TestLineChartWindow::printsOnPaperAndGivesColoursBack_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("printerWorks");
    QTest::newRow("study 1") << "f_graph" << true;
    QTest::newRow("study 2") << "f_graph2" << true;
    QTest::newRow("multiple") << "f_graph3" << true;
    // Printing is made to fail by aiming the PDF at a file in a folder under the home that the
    // test does not create.
    QTest::newRow("study 1, printing fails") << "f_graph" << false;
}

void TestLineChartWindow::printsOnPaperAndGivesColoursBack() {
    QFETCH(QString, name);
    QFETCH(bool, printerWorks);
    Fixture f;
    LineChartWindow* w = f.open(name);
    w->resize(600, 400);
    // Colours changed after the drawing: the print gives back the settings as they now are.
    MManager::ChartSettings.ChartStyleSettings.ColoreStitoloGrafico = {0, 0, 64};
    MManager::ChartSettings.ChartStyleSettings.ColoreAsseY = {0, 255, 255};
    const QString pdf = f.home.path() + (printerWorks ? QStringLiteral("g.pdf") : QStringLiteral("manca/g.pdf"));
    f.main.paper.setOutputFormat(QPrinter::PdfFormat);
    f.main.paper.setOutputFileName(pdf);
    // Watches from before the print, so it sees the paints the print causes.
    PaintWatch watch(w->chart());
    if (!printerWorks)
        f.home.dialogs().expectMessage(QMessageBox::Ok);
    w->m_print_Click();
    QCOMPARE(f.home.dialogs().shown.size(), printerWorks ? 0 : 1); // a failed print says so
    QVERIFY(!watch.backgrounds.isEmpty());
    // The first paint during printing uses a white backdrop, not the dark title colour set above.
    QCOMPARE(watch.backgrounds.first(), (RgbTriple{255, 255, 255}));
    const ChartLook& look = w->chart()->model().look;
    QCOMPARE(look.backdrop.fill, (RgbTriple{0, 0, 64}));
    // Colours the test did not change still match the current style record, item by item.
    QCOMPARE(look.legend.fill, style().ColoreStitoloLegenda);
    QCOMPARE(look.x.penColour, style().ColoreAsseX);
    QCOMPARE(look.x.fontColour, style().ColoreAsseX);
    QCOMPARE(look.y.penColour, (RgbTriple{0, 255, 255}));
    QCOMPARE(look.y.fontColour, (RgbTriple{0, 255, 255}));
    QFile file(pdf);
    // A failed print leaves no file behind.
    QCOMPARE(file.exists(), printerWorks);
    if (printerWorks) {
        // The chart's texts drawn as text, the legend's among them; the window across the page.
        const PdfPage page = ReadPdfPage(pdf, 50);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        const QString legend = w->chart()->model().data.series.value(0).legendText.simplified();
        QVERIFY2(page.text.simplified().contains(legend), qPrintable(legend + QStringLiteral(" not in ") + page.text));
        QVERIFY(page.text.contains(w->chart()->model().data.rowLabels.value(0)));
        // Wider than tall: the page is printed in landscape.
        QVERIFY(page.picture.width() > page.picture.height());
        // Returns an empty string when the picture fills the page's printable area, and a
        // description otherwise.
        const QString fill = CheckFillsPrintableArea(page, f.main.paper.pageLayout(), 50);
        QVERIFY2(fill.isEmpty(), qPrintable(fill));
    }
    // The printer set-up shows the main window's printer.
    f.home.dialogs().expectPrinterSetup(false);
    w->m_setup_Click();
    VERIFY_DIALOGS_DONE(f.home);
}

void TestLineChartWindow::copiesToClipboard() {
    Fixture f;
    LineChartWindow* w = f.open(QLatin1String(Names::Study1Window));
    w->resize(500, 300);
    w->m_copy_Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    // The copied image has the chart's size, not the window's.
    QCOMPARE(copied.size(), w->chart()->size());
    // The picture holds the security's line.
    bool red = false;
    // Each loop stops at the first pixel of exactly (200, 0, 0).
    for (int y = 0; y < copied.height() && !red; ++y)
        for (int x = 0; x < copied.width() && !red; ++x)
            red = copied.pixelColor(x, y) == QColor(200, 0, 0);
    QVERIFY(red);
}

void TestLineChartWindow::paintsDegenerateSettings() {
    LineChart chart;
    chart.resize(400, 300);
    LineChartModel& m = chart.model();
    // Zero steps per label and tick, a negative step per label, and codes outside the usual
    // choices below. Painting must still complete and show the series.
    m.look.x.valuesPerLabel = m.look.x.valuesPerTick = 0;
    m.look.y.valuesPerLabel = -3;
    m.look.scale = {false, 5, 5, 0, -2};
    m.look.grid = {1, 1, 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    m.look.x.tickStyle = 3;
    m.look.legendLocation = 8;
    ChartSeries s;
    // The pen colour (0, 200, 0) is the green searched for in the picture.
    s.pen = {1, {0, 200, 0}, 8, 30};
    s.legendText = QStringLiteral("serie");
    s.statisticFlags = 31;
    s.statisticColour = {0, 0, 255};
    s.statisticWidth = 30; // wide enough for pixels of the colour itself wherever the lines fall
    s.values = {3, 7, 4};
    // Three rows, each with a label and a value.
    m.data = {{"01-01-24", "02-01-24", "03-01-24"}, {s}};
    // A fixed scale whose maximum is not above its minimum paints the automatic range.
    const ChartYRange range = ChartYRangeFor(m);
    QVERIFY(range.low <= 2.9 && range.high >= 7); // the deviation lines included
    QVERIFY(range.majors > 0);
    // Both colours must be found; the scan runs over every pixel because one early hit does not
    // end it.
    const QImage picture = chart.image();
    bool green = false, blue = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            green = green || picture.pixelColor(x, y) == QColor(0, 200, 0);
            blue = blue || picture.pixelColor(x, y) == QColor(0, 0, 255);
        }
    QVERIFY(green && blue);
    // Nothing to draw at all still paints the backdrop.
    m.data = {};
    m.look.backdrop.fill = {9, 9, 9};
    // The centre pixel of the 400 by 300 chart carries the backdrop.
    QCOMPARE(chart.image().pixelColor(200, 150), QColor(9, 9, 9));
}

void TestLineChartWindow::yLabelsStayInsideTheChart() {
    // Y labels stand one character above the other, centred on their division: the top and the
    // bottom one must not run off the chart, long labels and no rows included.
    LineChart chart;
    // White backdrop, red Y text and no legend, so any strongly red pixel on the top or bottom
    // edge can only come from a Y label.
    chart.resize(400, 300);
    LineChartModel& m = chart.model();
    m.look.backdrop.fill = {255, 255, 255};
    m.look.y.fontColour = {255, 0, 0};
    m.look.showLegend = false;
    m.look.y.orientation = 1;
    // The seven-digit bounds make the longest labels this scale can give.
    m.look.scale = {false, 1234567, -1234567, 2, 0};
    ChartSeries s;
    s.values = {0, 1};
    // The same scale is drawn once with two rows and once with none.
    for (const QStringList& labels : {QStringList{"01-01-24", "02-01-24"}, QStringList{}}) {
        m.data = {labels, {s}};
        const QImage picture = chart.image();
        bool edgeRed = false;
        for (int x = 0; x < picture.width(); ++x)
            for (int y : {0, 1, 2, picture.height() - 3, picture.height() - 2, picture.height() - 1})
                edgeRed = edgeRed || (picture.pixelColor(x, y).red() > 200 && picture.pixelColor(x, y).green() < 100);
        QVERIFY2(!edgeRed, qPrintable(QStringLiteral("rows: %1").arg(labels.size())));
    }
}

void TestLineChartWindow::labelsTakeTheStudiesLayout() {
    // The look every drawing applies: the Y labels stacked, one character above the other, each
    // centred on its division and all in one column; the X labels reading downward, whole, ending
    // at the foot of their band.
    LineChart chart;
    chart.resize(600, 420);
    LineChartModel& m = chart.model();
    ChartAxisSettings axis;
    axis.yAutomatic = true;
    // A default style record with an automatic Y scale: the look every study drawing applies.
    ApplyChartStyle(m.look, ChartStyleSettingsRecord{}, axis);
    ChartSeries s;
    QStringList rows;
    for (int i = 0; i < 30; ++i) {
        rows << QDate(2024, 6, 1).addDays(i).toString(QStringLiteral("dd-MM-yy"));
        // Closes cycle through 1200 to 1320 in steps of 15; for example, i = 8 gives 1320.
        s.values << 1200.0f + 15 * (i % 9);
    }
    m.data = {rows, {s}};
    // The labels the painter should draw, worked out from the same range and value functions.
    const QStringList expected = ChartYLabels(ChartYValues(ChartYRangeFor(m)));
    // At least one label has three or more characters, so stacking spreads it over several pieces.
    QVERIFY(expected.size() > 2 && expected.last().size() > 2);

    QStringList yLabels, xLabels;
    QList<QRectF> yBoxes;
    qreal column = -1, xFoot = -1;
    QStringList wrong;
    const QList<TextPage::Piece> pieces = PaintedTexts(chart);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const TextPage::Piece& p = pieces[k];
        // A piece reading downward is an X label. All of them must end at the same bottom, to
        // within half a pixel.
        if (p.direction == QPointF(0, 1)) {
            xLabels << p.text;
            if (xFoot >= 0 && qAbs(p.box.bottom() - xFoot) > 0.5)
                wrong << QStringLiteral("%1 ends at %2, not %3").arg(p.text).arg(p.box.bottom()).arg(xFoot);
            xFoot = p.box.bottom();
            continue;
        }
        // Any other piece must read across and be a single character, since Y labels are painted
        // one character per piece.
        if (p.direction != QPointF(1, 0) || p.text.size() != 1) {
            wrong << QStringLiteral("not stacked: ") + p.text;
            continue;
        }
        // Each character's centre lies within 0.75 pixel of the one before, which keeps them in
        // one column.
        if (column >= 0 && qAbs(p.box.center().x() - column) > 0.75)
            wrong << QStringLiteral("%1 off the column").arg(p.text);
        column = p.box.center().x();
        // A character below the one before belongs to the same label.
        if (!yBoxes.isEmpty() && p.box.top() >= yBoxes.last().bottom() - 0.5 &&
            p.box.top() <= yBoxes.last().bottom() + 0.5) {
            yLabels.last() += p.text;
            yBoxes.last() = yBoxes.last().united(p.box);
        } else {
            yLabels << p.text;
            yBoxes << p.box;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    // Whole texts, each of its own row.
    QVERIFY(xLabels.size() >= 5);
    for (const QString& label : xLabels)
        QVERIFY2(rows.contains(label), qPrintable(label));
    // Every Y label whole, from the bottom division up, each higher than the one before.
    QVERIFY(yLabels.size() >= 2);
    qsizetype from = 0;
    for (qsizetype k = 0; k < yLabels.size(); ++k) {
        // Searching from just after the last match means the labels appear in the expected order.
        // The box checks show each is painted above the one before, starting from the lowest.
        const qsizetype at = expected.indexOf(yLabels[k], from);
        QVERIFY2(at >= 0, qPrintable(yLabels[k]));
        from = at + 1;
        if (k > 0)
            QVERIFY(yBoxes[k].bottom() <= yBoxes[k - 1].top());
    }
    // The first label painted is the bottom division.
    QCOMPARE(yLabels.first(), expected.first());
}

void TestLineChartWindow::labelsAcrossAndWrapped() {
    // Labels across, the X ones wrapped at their blanks and centred, the Y ones right-aligned.
    LineChart chart;
    chart.resize(600, 420);
    LineChartModel& m = chart.model();
    m.look.showLegend = false;
    m.look.x.orientation = 0;
    m.look.x.wordWrap = true;
    m.look.x.alignAcross = 2;
    m.look.y.orientation = 0;
    m.look.y.alignAcross = 1;
    // A fixed scale drawn with five Y labels, which the count below checks.
    m.look.scale = {false, 1000, 0, 4, 0};
    ChartSeries s;
    s.values = {100, 500, 900};
    m.data = {{"1 giugno", "2 giugno", "3 giugno"}, {s}};
    QList<TextPage::Piece> x, y;
    for (const TextPage::Piece& p : PaintedTexts(chart)) {
        QCOMPARE(p.direction, QPointF(1, 0));
        // Pieces reading "giugno" or a lone digit from 1 to 3 are the X rows' parts; everything
        // else is a Y label.
        const bool row = p.text == QLatin1String("giugno") || (p.text.size() == 1 && p.text >= QLatin1String("1") &&
                                                               p.text <= QLatin1String("3"));
        (row ? x : y) << p;
    }
    // Each X label on two lines, the word below the day, both centred on the row.
    QCOMPARE(x.size(), 6);
    // Pieces come in pairs: the day, then the word. The word starts at or below the day's bottom,
    // and the two centres agree within 0.75 pixel.
    for (qsizetype k = 0; k < x.size(); k += 2) {
        QCOMPARE(x[k].text, QString::number(k / 2 + 1));
        QCOMPARE(x[k + 1].text, QStringLiteral("giugno"));
        QVERIFY(x[k + 1].box.top() >= x[k].box.bottom() - 0.5);
        QVERIFY(qAbs(x[k + 1].box.center().x() - x[k].box.center().x()) < 0.75);
    }
    QCOMPARE(y.size(), 5);
    // All Y labels share the first label's right edge, within 0.75 pixel.
    for (const TextPage::Piece& p : y)
        QVERIFY(qAbs(p.box.right() - y.first().box.right()) < 0.75);
}

void TestLineChartWindow::yLabelsShowTheScaleExactly() {
    const QLocale before;
    // Italian formatting: a comma for decimals and a dot for thousands, as in "1.000". The
    // previous default is put back at the end.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    struct Case {
        ChartYRange range;
        QStringList labels;
    };
    const Case cases[] = {
        // A fixed scale whose divisions are not whole numbers keeps its decimals.
        {{7.5, 32.5, 4, 0}, {"7,50", "13,75", "20,00", "26,25", "32,50"}},
        {{0, 105.5f, 0, 0}, {"0,0", "105,5"}},
        {{0.1f, 0.5f, 4, 0}, {"0,1", "0,2", "0,3", "0,4", "0,5"}},
        {{0, 2000, 2, 0}, {"0", "1.000", "2.000"}},
        {{-20, 20, 4, 0}, {"-20", "-10", "0", "10", "20"}},
        {{0, 100, 3, 0}, {"0,00", "33,33", "66,67", "100,00"}},
    };
    for (const Case& c : cases)
        QCOMPARE(ChartYLabels(ChartYValues(c.range)), c.labels);
    QLocale::setDefault(before);
}

void TestLineChartWindow::aPennyStockFillsItsScale() {
    // Closes from a tenth of a cent to 0.0026, as a penny stock trades: the automatic scale starts
    // at 0 or above, the closes span more than a fifth of it, and its labels differ.
    LineChartModel m;
    ChartSeries s;
    // The closes span 0.001 to 0.0026, a spread of 0.0016.
    s.values = {0.001f, 0.0013f, 0.0026f, 0.0021f, 0.0011f};
    m.data = {{"01", "02", "03", "04", "05"}, {s}};
    const ChartYRange range = ChartYRangeFor(m);
    QVERIFY(range.low >= 0 && range.low <= 0.001 && range.high >= 0.0026f);
    // More than a fifth means the scale's height is below 0.008.
    QVERIFY((0.0026 - 0.001) / (range.high - range.low) > 0.2);
    const QStringList labels = ChartYLabels(ChartYValues(range));
    // A set the same size as the list means no two labels read alike, so the labels carry enough
    // decimals.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
}

void TestLineChartWindow::frameMenuBarShowsCommands() {
    Fixture f;
    QMainWindow frame;
    // A plain frame with its own two menus, standing in for the program's frame.
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.menuBar()->addMenu(QStringLiteral("&File"));
    frame.menuBar()->addMenu(QStringLiteral("&Archivi"));
    frame.resize(1000, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto visibleMenus = [&] {
        QStringList titles;
        for (QAction* a : frame.menuBar()->actions())
            if (a->isVisible())
                titles << a->text();
        return titles;
    };
    auto* study = new LineChartWindow(Study1Profile());
    QMdiSubWindow* sub = area->addSubWindow(study);
    // Deleted when closed, so closing it removes the chart's subwindow from the area.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    area->setActiveSubWindow(sub);
    // QTRY, because the menu bar changes after the activation reaches the chart window.
    QTRY_COMPARE(visibleMenus(), QStringList{"Comandi"});
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
    // It opens over most of the frame, and inside it.
    const QRect room = area->viewport()->rect();
    QVERIFY2(room.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));
    // At least four fifths of the area's viewport on each side.
    QVERIFY(sub->width() >= room.width() * 4 / 5 && sub->height() >= room.height() * 4 / 5);
    // The chart window's minimum of 267 by 187 carries over to its subwindow.
    QVERIFY(sub->minimumSize().width() >= 267 && sub->minimumSize().height() >= 187);

    auto* other = new QWidget;
    QMdiSubWindow* otherSub = area->addSubWindow(other);
    otherSub->show();
    // Another child made active brings back the frame's menus and hides "Comandi".
    area->setActiveSubWindow(otherSub);
    QTRY_COMPARE(visibleMenus(), (QStringList{"&File", "&Archivi"}));
    area->setActiveSubWindow(sub);
    QTRY_COMPARE(visibleMenus(), QStringList{"Comandi"});
    sub->close();
    // Closing the chart restores the frame's menus.
    QTRY_COMPARE(visibleMenus(), (QStringList{"&File", "&Archivi"}));
}

// The frame's menus are hidden while the chart's "Comandi" is shown; their keys still run them.
void TestLineChartWindow::frameShortcutsWorkUnderTheChartsMenu() {
    Fixture f;
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    QMenu* file = frame.menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* sub = file->addMenu(QStringLiteral("&Importa"));
    QStringList ran;
    // Two keys on the File menu and two on its submenu. Each action's text is its key sequence, so
    // ran records which key fired.
    const QList<std::pair<QMenu*, QKeySequence>> entries = {
        {file, QKeySequence(Qt::Key_F5)},
        {file, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {sub, QKeySequence(Qt::Key_F12)},
        {sub, QKeySequence(Qt::CTRL | Qt::Key_O)},
    };
    for (const auto& [menu, keys] : entries) {
        QAction* a = menu->addAction(keys.toString());
        a->setShortcut(keys);
        // ran outlives the frame's connections, so capturing it by reference holds for the whole
        // test.
        QObject::connect(a, &QAction::triggered, &frame, [&ran, text = keys.toString()] { ran << text; });
    }
    frame.resize(1000, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto* study = new LineChartWindow(Study1Profile());
    QMdiSubWindow* chartSub = area->addSubWindow(study);
    chartSub->show();
    area->setActiveSubWindow(chartSub);
    // The chart's menu has replaced the frame's, so File's action is hidden.
    QTRY_VERIFY(!file->menuAction()->isVisible());
    // The frame must be the active window for its shortcuts to fire.
    frame.activateWindow();
    QTRY_VERIFY(frame.isActiveWindow());
    // The keys start inside the chart, so they must still reach the frame's hidden entries.
    study->setFocus();
    const QStringList expected = {QStringLiteral("F5"), QStringLiteral("Ctrl+S"), QStringLiteral("F12"),
                                  QStringLiteral("Ctrl+O")};
    for (const auto& [menu, keys] : entries)
        QTest::keySequence(study, keys);
    // Each key ran its entry once, in the order the keys were sent.
    QCOMPARE(ran, expected);

    // Once the frame's menus are back, each key still runs its entry once.
    chartSub->close();
    // Waits until File is visible again before resetting the record.
    QTRY_VERIFY(file->menuAction()->isVisible());
    ran.clear();
    for (const auto& [menu, keys] : entries)
        QTest::keySequence(&frame, keys);
    // With the menus shown again, no key fires twice.
    QCOMPARE(ran, expected);
}

// Creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestLineChartWindow)
#include "tst_linechartwindow.moc"
