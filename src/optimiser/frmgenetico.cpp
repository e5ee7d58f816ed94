/*
 * Runs the genetic optimiser dialog for the current security's primary trading system. The
 * constructor builds the controls, then Form_Load fills them from the security's parameters and
 * fixed default bounds. The run command checks the boxes, loads closing prices and drives a
 * GeneticRun. Its callbacks report to the list, the log file, the status panel and the progress
 * bar, and the best genes are written back into the result boxes. A state field gates every
 * command: stop only changes it, and the run's running callback sees that and ends. A static
 * pointer lets frmDataGrid find the open window.
 */
#include "optimiser/frmgenetico.h"

#include "optimiser/genetic.h"
#include "optimiser/resultsgrid.h"

#include "archive/parameterrow.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/numbertext.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/typeddate.h"
#include "core/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {
QString dayText(const QDate& d) {
    return d.toString(DayMonthYearFormat);
}

// Tries the fixed day/month/year format, then d/M/yyyy, so "5/3/2020" also reads. Text matching
// neither gives an invalid date, which readRange refuses.
QDate readDate(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, DayMonthYearFormat);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d;
}

// The simulated capital, which the trading rules hold in single precision, in the user's locale.
QString capitalText(double v) {
    return SingleText(float(v), QLocale());
}

// A function-local static guarded pointer that becomes null once the window is destroyed, so
// openInstance never hands out a dead window.
QPointer<frmGenetico>& loaded() {
    static QPointer<frmGenetico> window;
    return window;
}

// A run or a fitness whose quotes could not be read: no result is shown as if the period held none.
QString ClosesNotReadText(const QString& reason, const QString& security, const QDate& start,
                          const QDate& end) {
    // The reason comes first, then the security's trimmed name and the two days.
    return reason +
           QStringLiteral(": non è stato possibile leggere le quotazioni di %1 dal %2 al %3; l'elaborazione "
                          "non è stata eseguita.")
               .arg(security.trimmed(), start.toString(DayMonthYearFormat), end.toString(DayMonthYearFormat));
}

void warn(const QString& text) {
    Dialogs::Message m;
    m.text = text;
    m.title = MManager::MainCaption;
    m.icon = Dialogs::Icon::Exclamation;
    Seams::dialogs().messageBox(m);
}

QLineEdit* box(QWidget* parent, int width = 70) {
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(width);
    return e;
}
} // namespace

// The controls must exist before Form_Load writes into them.
frmGenetico::frmGenetico(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    TrackWindowOpen(this, MManager::ChildWindowOpen);
    Form_Load();
}

frmGenetico::~frmGenetico() {
    // Clears the flag that Form_Load set; the guarded pointer clears itself.
    MManager::GeneticWindowOpen = false;
}

frmGenetico* frmGenetico::openInstance() {
    return loaded().data();
}

void frmGenetico::buildControls() {
    setWindowTitle(QStringLiteral(
        "Algoritmo Genetico per l'Ottimizzazione dei Parametri dei Trading Systems del Titolo ..."));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tbToolBar = new QToolBar(this);
    // Each key becomes the action's object name, which button() searches for and
    // tbToolBar_ButtonClick dispatches on.
    const struct {
        const char* key;
        const char* tip;
        const char* icon;
    } buttons[] = {
        {"exit", "Uscita", "application-exit"},
        {"ricors", "Lancia l'Elaborazione dell'Algoritmo Genetico", "media-playback-start"},
        {"stop", "Interrompi l'Elaborazione", "media-playback-stop"},
        {"calc", "Calcola Fitness con i Risultati Correnti", "accessories-calculator"},
        {"apply", "Applica i Parametri Calcolati al Titolo", "dialog-ok-apply"},
        {"grid", "Consulta la Griglia delle Elaborazioni Migliori", "view-list-details"},
    };
    for (const auto& b : buttons) {
        QAction* a = tbToolBar->addAction(QIcon::fromTheme(QString::fromLatin1(b.icon)), QString::fromUtf8(b.tip));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromUtf8(b.tip));
        const QString key = QString::fromLatin1(b.key);
        // The key is captured by value, so each action keeps its own key after the loop.
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
    tbToolBar->addSeparator();
    pbar1 = new QProgressBar(tbToolBar); // where the placeholder "avabar" stood
    pbar1->setRange(0, 100);
    pbar1->setFixedWidth(260);
    tbToolBar->addWidget(pbar1);
    MakeToolbarFlat(tbToolBar);
    outer->addWidget(tbToolBar);

    auto* body = new QGridLayout;
    body->setContentsMargins(8, 4, 8, 4);
    outer->addLayout(body, 1);

    auto* frame3 = new QGroupBox(QStringLiteral("Dati di Elaborazione:"), this);
    auto* f3 = new QGridLayout(frame3);
    int row = 0;
    // Each call adds a label and a box on the next row of the data frame.
    const auto add = [&](const char* label, QLineEdit*& e, int width = 80) {
        e = box(frame3, width);
        f3->addWidget(new QLabel(QString::fromUtf8(label), frame3), row, 0);
        f3->addWidget(e, row++, 1);
    };
    add("Numero Individui (Popolazione):", t_popol);
    add("Numero Massimo di Generazioni:", t_gener);
    add("Probabilità di Crossover:", t_xover);
    add("Probabilità di Mutazione:", t_mutat);
    add("Data Iniziale:", t_ini);
    add("Data Finale:", t_fin);
    add("Capitale Iniziale (€):", t_capitale);
    add("Capitale Finale:", t_capitale2, 130);
    const char* fees[] = {"Commissioni Fisse (In):", "Commissioni % (In):", "Commissioni Fisse (Out):",
                          "Commissioni % (Out):"};
    // The four fee boxes take slots 10 to 13 of t_parlb, past the six parameter slots, and are
    // read-only.
    for (int i = 0; i < 4; ++i) {
        add(fees[i], t_parlb[10 + i]);
        t_parlb[10 + i]->setReadOnly(true);
    }
    chkFields4 = new QCheckBox(QStringLiteral("Equity Line di tipo Cumulativo (anzichè Semplificata):"), frame3);
    // Right to left puts the check box after its text.
    chkFields4->setLayoutDirection(Qt::RightToLeft);
    f3->addWidget(chkFields4, row++, 0, 1, 2);
    connect(chkFields4, &QCheckBox::clicked, this, [this] { chkFields_Click(); });
    body->addWidget(frame3, 0, 0, 2, 1);

    // Parameter boxes are numbered from first. The RSI/ROC frame takes 0 to 3 and the
    // moving-average frame 4 and 5, and every command that reads or writes parameters relies on
    // these numbers.
    const auto system = [&](QGroupBox*& frame, const char* caption, int first,
                            std::initializer_list<const char*> labels) {
        frame = new QGroupBox(QString::fromUtf8(caption), this);
        auto* g = new QGridLayout(frame);
        g->addWidget(new QLabel(QStringLiteral("Minimo:"), frame), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Massimo:"), frame), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Risultato:"), frame), 0, 3);
        int i = first, r = 1;
        for (const char* label : labels) {
            g->addWidget(new QLabel(QString::fromUtf8(label), frame), r, 0);
            t_parlb[i] = box(frame, 60);
            t_parub[i] = box(frame, 60);
            t_parres[i] = box(frame, 80);
            g->addWidget(t_parlb[i], r, 1);
            g->addWidget(t_parub[i], r, 2);
            g->addWidget(t_parres[i], r, 3);
            ++i;
            ++r;
        }
    };
    system(Frame1, "Parametri da Ottimizzare (Sistema RSI/ROC):", 0,
           {"Base dell'RSI:", "Livello di Soglia dell'RSI:", "Base del ROC:", "Giorni Media Mobile ROC:"});
    system(Frame2, "Parametri da Ottimizzare (Sistema con 2 MM):", 4,
           {"Giorni Media Mobile 1:", "Giorni Media Mobile 2:"});
    body->addWidget(Frame1, 0, 1);
    body->addWidget(Frame2, 1, 1);

    auto* frame4 = new QGroupBox(QStringLiteral("Report:"), this);
    auto* f4 = new QVBoxLayout(frame4);
    listr = new QListWidget(frame4);
    listr->setFont(QFont(QStringLiteral("Monospace"), 8));
    f4->addWidget(listr);
    body->addWidget(frame4, 2, 0, 1, 2);
    body->setRowStretch(2, 1);

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    // Panel 0 shows the status and takes the spare width; panels 1 and 2 show the date and time.
    for (int i = 0; i < 3; ++i) {
        sbPanel[i] = new QLabel(this);
        bar->addPermanentWidget(sbPanel[i], i == 0 ? 1 : 0);
    }
    outer->addWidget(bar);

    // The window filters the date boxes' events so a double-click opens the date picker.
    t_ini->installEventFilter(this);
    t_fin->installEventFilter(this);
    timer1 = new QTimer(this);
    // The timer refreshes the date and time panels about once a second.
    timer1->setInterval(990);
    connect(timer1, &QTimer::timeout, this, [this] { timer1_Timer(); });
    // A fixed border: the size of the design, or what the controls need when that is more.
    setFixedSize(QSize(11205 / 15, 8130 / 15).expandedTo(minimumSizeHint()));
}

void frmGenetico::Form_Load() {
    // The flag and the pointer are set together, so frmDataGrid finds this window while the flag
    // says open.
    MManager::GeneticWindowOpen = true;
    loaded() = this;
    state_ = State::Idle;
    {
        // Parameters that cannot be read would leave another security's on show as this one's.
        const LockRefusalScope read;
        const Result params = LoadSecurityParams();
        if (read.refused() || !params)
            RefuseWindowLoad(this, QStringLiteral("i parametri del titolo"), params ? QString() : params.error());
    }
    const SecurityParamsRecord& p = MManager::SecurityParams;
    setWindowTitle(QStringLiteral("Algoritmo Genetico per l'Ottimizzazione dei Parametri del Titolo ") + p.Nome +
                   QStringLiteral(" ..."));
    // The box shows the shared equity flag, which chkFields_Click changes.
    chkFields4->setChecked(MManager::CumulativeEquityFlag == 1);
    sbPanel[0]->setText(QStringLiteral("Status"));
    // One early call fills the date and time before the timer's first tick.
    timer1_Timer();
    pbar1->setValue(0);

    const QDate today = Seams::clock().today();
    t_popol->setText(QStringLiteral("100"));
    t_gener->setText(QStringLiteral("50"));
    t_xover->setText(QStringLiteral("0.8"));
    t_mutat->setText(QStringLiteral("0.01"));
    // The default period runs from four years before today to today.
    t_ini->setText(dayText(today.addYears(-4)));
    t_fin->setText(dayText(today));
    t_capitale->setText(QStringLiteral("3000"));
    // Shown only: the simulation takes the fees from the security's parameters.
    t_parlb[10]->setText(LocaleFixed(p.TSCommissInFisse, 1));
    t_parlb[11]->setText(LocaleFixed(p.TSCommissInPerc, 2));
    t_parlb[12]->setText(LocaleFixed(p.TSCommissOutFisse, 1));
    t_parlb[13]->setText(LocaleFixed(p.TSCommissOutPerc, 2));
    // Default minimum and maximum for boxes 0 to 5, in the same order as the frames.
    const char* bounds[6][2] = {{"5", "100"}, {"40", "90"}, {"10", "100"}, {"5", "200"}, {"1", "60"}, {"1", "300"}};
    for (int i = 0; i < 6; ++i) {
        t_parlb[i]->setText(QString::fromLatin1(bounds[i][0]));
        t_parub[i]->setText(QString::fromLatin1(bounds[i][1]));
    }
    const double results[6] = {double(p.TSPrGGBaseRSI), double(p.TSPrSogliaRSI),  double(p.TSPrGGBaseROC),
                               double(p.TSPrGGMediaMROC), double(p.TSPrGGMediaM1), double(p.TSPrGGMediaM2)};
    for (int i = 0; i < 6; ++i)
        t_parres[i]->setText(PlainNumberTrimmed(i == 1 ? double(float(results[i])) : results[i], i == 1 ? 7 : 15));
    // Only the frame of the security's own system kind can be edited.
    const bool rsiRoc = rsiRocSystem();
    Frame1->setEnabled(rsiRoc);
    Frame2->setEnabled(!rsiRoc);
    timer1->start();
}

// A nonzero kind selects the RSI/ROC system; 0 selects the two moving averages.
bool frmGenetico::rsiRocSystem() const {
    return MManager::SecurityParams.TipoTSPr != 0;
}

QAction* frmGenetico::button(const QString& key) const {
    return tbToolBar->findChild<QAction*>(key);
}

void frmGenetico::tbToolBar_ButtonClick(const QString& key) {
    // Keys with no branch do nothing.
    if (key == QLatin1String("exit"))
        exitCommand();
    else if (key == QLatin1String("ricors"))
        runCommand();
    else if (key == QLatin1String("stop"))
        stopCommand();
    else if (key == QLatin1String("calc"))
        calcCommand();
    else if (key == QLatin1String("apply"))
        applyCommand();
    else if (key == QLatin1String("grid"))
        gridCommand();
}

void frmGenetico::reject() {
    // No close on Esc: the toolbar's exit is the way out.
}

void frmGenetico::closeEvent(QCloseEvent* event) {
    // Only a close begun by exitCommand, which sets closing_, goes through; any other close is
    // ignored.
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool frmGenetico::eventFilter(QObject* watched, QEvent* event) {
    // The double-click is consumed, so the box does not also select text.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == t_ini) {
            t_ini_DblClick();
            return true;
        }
        if (watched == t_fin) {
            t_fin_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmGenetico::exitCommand() {
    // Exit only while idle, so a run or a calculation is never left behind.
    if (state_ != State::Idle)
        return;
    closing_ = true;
    timer1->stop();
    done(QDialog::Accepted);
}

void frmGenetico::listLine(const QString& text) {
    listr->addItem(text);
    // Repaints at once, so lines appear during a long run between event passes.
    listr->scrollToBottom();
    listr->repaint();
}

void frmGenetico::logLine(const QString& text) {
    log_.writeLine(text);
}

void frmGenetico::setStatus(const QString& text) {
    sbPanel[0]->setText(text);
}

// Fills the three outputs and returns false after a warning when a date or the capital cannot be
// read. The capital is narrowed to single precision.
bool frmGenetico::readRange(QDate& start, QDate& end, float& capital) {
    start = readDate(t_ini->text());
    end = readDate(t_fin->text());
    if (!start.isValid() || !end.isValid()) {
        warn(QStringLiteral("Date non valide: scrivere la Data Iniziale e la Data Finale come gg/mm/aaaa."));
        return false;
    }
    const std::optional<double> typed = ReadTypedNumber(t_capitale->text());
    if (!typed) {
        warn(QStringLiteral("Il Capitale Iniziale deve essere un numero, ad esempio 3000 oppure 2500,50."));
        return false;
    }
    capital = static_cast<float>(*typed);
    return true;
}

void frmGenetico::runCommand() {
    if (state_ != State::Idle)
        return;
    // A box that holds no number is refused with its range's message.
    const auto typed = [](const QLineEdit* box) { return ReadTypedNumber(box->text()).value_or(qQNaN()); };
    // Counts are rounded to whole numbers before the range check, so 100.4 becomes 100.
    const double pop = std::nearbyint(typed(t_popol));
    const double gens = std::nearbyint(typed(t_gener));
    const double pXover = typed(t_xover);
    const double pMutation = typed(t_mutat);
    // A NaN fails both comparisons, so the negated test rejects unreadable boxes too.
    if (!(pop >= 1 && pop <= 32767)) {
        warn(QStringLiteral("Il Numero Individui deve essere compreso fra 1 e 32767."));
        return;
    }
    if (!(gens >= 0 && gens <= 32767)) {
        warn(QStringLiteral("Il Numero Massimo di Generazioni deve essere compreso fra 0 e 32767."));
        return;
    }
    if (!(pXover >= 0 && pXover <= 1) || !(pMutation >= 0 && pMutation <= 1)) {
        warn(QStringLiteral("Le Probabilità di Crossover e di Mutazione devono essere comprese fra 0 e 1."));
        return;
    }
    QDate start, end;
    float capital = 0;
    if (!readRange(start, end, capital))
        return;
    const bool rsiRoc = MManager::SecurityParams.TipoTSPr != 0;
    // RSI/ROC uses boxes 0 to 3, four variables; the moving averages use boxes 4 and 5, two
    // variables.
    const int first = rsiRoc ? 0 : 4, nvars = rsiRoc ? 4 : 2;
    std::array<double, 4> lower{}, upper{};
    for (int j = 0; j < nvars; ++j) {
        lower[j] = typed(t_parlb[first + j]);
        upper[j] = typed(t_parub[first + j]);
        if (std::isnan(lower[j]) || std::isnan(upper[j])) {
            warn(QStringLiteral("I Valori Minimo e Massimo dei Parametri devono essere numeri."));
            return;
        }
    }
    BusyScope busy(QStringLiteral("Elaborazione dell'Algoritmo Genetico ..."));
    // When the busy scope cannot be had, nothing has changed yet and the command simply ends.
    if (!busy.acquired())
        return;

    // Set before any event processing, because the running callback reads it throughout the run.
    state_ = State::Running;
    setCursor(Qt::BusyCursor);
    listr->clear();
    t_capitale2->clear();
    // A copy, so the log and the messages keep this security's details while events run.
    const SecurityParamsRecord params = MManager::SecurityParams;
    const QDateTime started = Seams::clock().now();
    const QDate runDate = started.date();

    // A missing folder or a name no file can take: the run goes on without its log.
    const QString folder = MManager::AppFolder + QStringLiteral("LogGenetico/");
    // The log is created only when the folder exists; without it, logLine goes to a log that was
    // never created.
    if (QDir(folder).exists())
        (void)log_.create(folder + GeneticLogFileName(params.Nome, started));
    GeneticLogHeader header{params.Paniere, params.Nome, t_ini->text(), t_fin->text(), t_capitale->text(),
                            !rsiRoc, {}, {}};
    for (int j = 0; j < nvars; ++j) {
        header.lower << t_parlb[first + j]->text();
        header.upper << t_parub[first + j]->text();
    }
    for (const QString& line : GeneticLogHeaderLines(header))
        logLine(line);
    const QString startLine = QStringLiteral("Inizio Elaborazione   [") + GeneticTimeStamp(started) + QLatin1Char(']');
    listLine(startLine);
    logLine(startLine);
    logLine(QString());

    QString unstored; // what the run's saves could not store, said once it has ended
    LoadedCloses loaded = LoadCloses(DataDatabase(), MManager::CurrentSecurityRN, start, end);
    // The run needs at least one close with a nonzero first value. Otherwise only the start and
    // end lines appear, and any read error is shown afterwards.
    if (loaded.count >= 1 && loaded.closes[0] != 0) {
        // The member keeps the closes alive, because inputs.closes points into them for the whole
        // run.
        closes_ = std::move(loaded.closes);
        GeneticSettings settings;
        settings.popSize = int(pop);
        settings.maxGens = int(gens);
        settings.pXover = float(pXover);
        settings.pMutation = float(pMutation);
        for (int j = 0; j < nvars; ++j) {
            settings.lower[j] = lower[j];
            settings.upper[j] = upper[j];
        }
        GeneticInputs inputs;
        inputs.rn = MManager::CurrentSecurityRN;
        inputs.tipoTSPr = params.TipoTSPr;
        inputs.runDate = runDate;
        inputs.description = GeneticRunDescription(loaded.first, loaded.last, settings.popSize, settings.maxGens,
                                                   settings.pXover, settings.pMutation, capital,
                                                   MManager::CumulativeEquityFlag == 1);
        inputs.initialCapital = capital;
        inputs.fees = {params.TSCommissInFisse, params.TSCommissInPerc, params.TSCommissOutFisse,
                       params.TSCommissOutPerc};
        inputs.closes = closes_.data();
        inputs.closeCount = loaded.count;
        GeneticCallbacks cb;
        // stopCommand sets Stopping, which this check reports as not running. The stop click
        // itself arrives through the yield callback's event processing.
        cb.running = [this] { return state_ == State::Running; };
        cb.cumulative = [] { return MManager::CumulativeEquityFlag == 1; };
        cb.yield = [] { ProcessEventsThrottled(); };
        cb.log = [this](const QString& s) { logLine(s); };
        cb.list = [this](const QString& s) { listLine(s); };
        cb.status = [this](const QString& s) { setStatus(s); };
        cb.progress = [this](float v) { pbar1->setValue(int(v)); };
        GeneticRun run(DataDatabase(), inputs, settings, cb);
        run.RunGenetic();
        if (run.unstoredRows() > 0)
            unstored = UnstoredResultsText(run.unstoredRows(), run.lastSaveLockRefused(),
                                           run.lastSave().error(), params.Nome.simplified());
        const GeneticMember& best = run.best();
        // Only the active system's boxes get the best member's genes, converted to parameters.
        for (int j = 0; j < nvars; ++j)
            t_parres[first + j]->setText(QString::number(GeneToParameter(best.gene[j])));
        // The best member's fitness is shown as the final capital.
        t_capitale2->setText(capitalText(best.fitness));
        // Moves the cursor to the start, so the beginning of a long number stays in view.
        t_capitale2->home(false);
    }

    const QString endLine =
        QStringLiteral("Fine Elaborazione   [") + GeneticTimeStamp(Seams::clock().now()) + QLatin1Char(']');
    listLine(endLine);
    logLine(endLine);
    logLine(GeneticDashLine);
    // The log closes on every path, whether or not the run took place.
    log_.close();
    pbar1->setValue(0);
    setStatus(QStringLiteral("Fine Elaborazione ... "));
    // State and cursor are restored before any error box, so the window is usable again when the
    // message shows.
    state_ = State::Idle;
    unsetCursor();
    if (!loaded.result)
        ShowError(ClosesNotReadText(loaded.result.error(), params.Nome, start, end));
    if (!unstored.isEmpty())
        ShowError(unstored);
}

void frmGenetico::stopCommand() {
    // Only a running optimisation can be stopped; the state returns to Idle when runCommand's run
    // ends.
    if (state_ != State::Running)
        return;
    state_ = State::Stopping;
    unsetCursor();
    logLine(QString());
    const QString stopLine =
        QStringLiteral("Interruzione Elaborazione   [") + GeneticTimeStamp(Seams::clock().now()) + QLatin1Char(']');
    listLine(stopLine);
    logLine(stopLine);
    logLine(QString());
    setStatus(QStringLiteral("Interruzione Elaborazione ... "));
}

// Simulates trading once with the values in the result boxes, without a genetic run.
void frmGenetico::calcCommand() {
    if (state_ != State::Idle)
        return;
    QDate start, end;
    float capital = 0;
    if (!readRange(start, end, capital))
        return;
    BusyScope busy(QStringLiteral("Calcolo della Fitness ..."));
    if (!busy.acquired())
        return;
    state_ = State::Calculating;
    setCursor(Qt::BusyCursor);
    listr->clear();
    listLine(QStringLiteral("Inizio Elaborazione   [") + GeneticTimeStamp(Seams::clock().now()) + QLatin1Char(']'));
    const LoadedCloses loaded = LoadCloses(DataDatabase(), MManager::CurrentSecurityRN, start, end);
    if (loaded.count >= 1 && loaded.closes[0] != 0) {
        const SecurityParamsRecord& p = MManager::SecurityParams;
        TechChart::PrimarySystemParams trial;
        trial.type = p.TipoTSPr;
        double sum = 0;
        // Converts the box to a parameter and adds the raw value to sum, which tells whether every
        // box was zero.
        const auto value = [&](int box) {
            const double v = WholeNumberOf(t_parres[box]->text());
            sum += v;
            return GeneToParameter(v);
        };
        if (rsiRocSystem()) {
            trial.rsiPeriod = value(0);
            trial.rsiThreshold = value(1);
            trial.rocPeriod = value(2);
            trial.rocAveragePeriod = value(3);
        } else {
            trial.average1 = value(4);
            trial.average2 = value(5);
        }
        // Boxes that are all zero, such as 0 and 0 for the moving averages, warn and focus the
        // first box instead of simulating.
        if (sum != 0) {
            const bool cumulative = MManager::CumulativeEquityFlag == 1;
            if (!cumulative)
                listLine(QStringLiteral("operazione   rendimento %"));
            const int n = loaded.count;
            // One block of 4n floats: three work arrays of n, then the per-operation returns. With
            // n = 1000 the returns start at offset 3000.
            work_.assign(std::size_t(n) * 4, 0.0f);
            TechChart::SimulationReport report;
            report.operationReturns = work_.data() + 3 * std::size_t(n);
            const double k = TechChart::SimulateTrading(
                loaded.closes.data(), n, trial, cumulative,
                {p.TSCommissInFisse, p.TSCommissInPerc, p.TSCommissOutFisse, p.TSCommissOutPerc}, capital,
                TechChart::SimulationWork{work_.data(), work_.data() + n, work_.data() + 2 * std::size_t(n)}, &report);
            // Narrowed to single precision before it is shown, like the run's fitness.
            t_capitale2->setText(capitalText(float(k)));
            t_capitale2->home(false);
            for (const QString& line : SimulationListing(report, k, capital, cumulative, n))
                listLine(line);
            listLine(QStringLiteral("Simulazione completata"));
        } else {
            warn(QStringLiteral("Parametri nulli !!!  Reinserire per poter calcolare la Fitness."));
            t_parres[rsiRocSystem() ? 0 : 4]->setFocus();
        }
    }
    listLine(QStringLiteral("Fine elaborazione   [") + GeneticTimeStamp(Seams::clock().now()) + QLatin1Char(']'));
    state_ = State::Idle;
    unsetCursor();
    if (!loaded.result)
        ShowError(ClosesNotReadText(loaded.result.error(), MManager::SecurityParams.Nome, start, end));
}

void frmGenetico::applyCommand() {
    // Refused only while a fitness calculation runs.
    if (state_ == State::Calculating)
        return;
    if (!ConfirmDefaultYes(QStringLiteral("Vuoi sovrascrivere i Parametri correnti del Titolo con quelli appena calcolati ?")))
        return;
    QList<double> values;
    // Copies the active system's boxes, in box order, into the parameter editor.
    const int first = rsiRocSystem() ? 0 : 4, count = rsiRocSystem() ? 4 : 2;
    for (int j = 0; j < count; ++j)
        values << WholeNumberOf(t_parres[first + j]->text());
    SetPrimarySystemBoxes(values);
}

void frmGenetico::gridCommand() {
    if (state_ == State::Calculating)
        return;
    // Any result other than -1 from the tip ends the command without opening the grid.
    if (ShowCommandTip(2, QStringLiteral("3.1.1.1")) != -1)
        return;
    ExecRegisteredWindow(QStringLiteral("frmDataGrid"), this);
}

void frmGenetico::chkFields_Click() {
    // When the tip stops the change, the box goes back to the shared flag with its signals
    // blocked, and the flag stays as it was.
    if (ShowCommandTip(2, QStringLiteral("3.1.1.4")) != -1) {
        const QSignalBlocker quiet(chkFields4);
        chkFields4->setChecked(MManager::CumulativeEquityFlag == 1);
        return;
    }
    MManager::CumulativeEquityFlag = chkFields4->isChecked() ? 1 : 0;
}

void frmGenetico::pickDate(QLineEdit* target, qint16 code) {
    // The caller code and the target box are shared state the picker reads, so both are set before
    // it opens.
    MManager::CalendarCallerCode = code;
    MManager::CalendarTarget = QVariant::fromValue<QObject*>(target);
    // The box changes only when the picker is accepted and has left a date in CalendarTarget.
    if (ExecRegisteredWindow(QLatin1String(Names::DatePicker), this) == QDialog::Accepted &&
        MManager::CalendarTarget.typeId() == QMetaType::QDate)
        target->setText(dayText(MManager::CalendarTarget.toDate()));
}

void frmGenetico::t_ini_DblClick() {
    // Code 1 for the start day; t_fin_DblClick passes 2 for the end day.
    pickDate(t_ini, 1);
}

void frmGenetico::t_fin_DblClick() {
    pickDate(t_fin, 2);
}

void frmGenetico::timer1_Timer() {
    // Called by the timer and once from Form_Load.
    const QDateTime now = Seams::clock().now();
    sbPanel[1]->setText(dayText(now.date()));
    sbPanel[2]->setText(now.toString(QStringLiteral("hh:mm:ss")));
}
