/*
 * Shows one security's performance between two dates. The constructor lays out the date boxes,
 * three read-outs and three dials, seeds the period with the last twelve months and runs the first
 * calculation. CalcPerfTitolo reads the security named by MManager::CurrentSecurityRN, then either
 * refuses, keeping whatever it showed, or fills every widget; on success it narrows the period to
 * the first and last quoted days. The chooser and Ricalcola buttons both reread the typed dates
 * through readBounds before recalculating. A double-click on a date box hands that box to the
 * shared date picker through MManager's calendar fields.
 */
#include "portfolio/f_anafp.h"

#include "core/childwindow.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/lastquote.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/typeddate.h"
#include "core/waitpointer.h"
#include "core/windowregistry.h"
#include "portfolio/analysisgrid.h"
#include "portfolio/performance.h"
#include "portfolio/portfolionames.h"
#include "portfolio/returns.h"
#include "widgets/dialgauge.h"
#include "widgets/wholetext.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Tooltip prefixes for the two small dials; CalcPerfTitolo appends the mean daily rise or fall, or
// nothing when that mean is absent.
const QString kPerfTip2 = QStringLiteral("Indicatore della Variazione Media Positiva Giornaliera del Titolo: ");
const QString kPerfTip3 = QStringLiteral("Indicatore della Variazione Media Negativa Giornaliera del Titolo: ");

// A value label gets 24-point text aligned right in green; a caption keeps the parent's font in
// cyan. The stylesheet is set whole, so callers append to it rather than replace it.
QLabel* ReadOut(QWidget* parent, const QString& text, const QRect& at, bool value)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    QFont f = l->font();
    if (value) {
        f.setPointSize(24);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    l->setFont(f);
    l->setStyleSheet(value ? QStringLiteral("color: rgb(0,255,0);") : QStringLiteral("color: rgb(0,255,255);"));
    return l;
}

DialGauge* Dial(QWidget* parent, const QRect& at, double high, int majors, int decimals, const QString& tip,
                const QStringList& captions, const QList<QPointF>& places)
{
    auto* g = new DialGauge(parent);
    g->setGeometry(at);
    // Wide scales start below zero so a losing year still moves the needle: a high of 90 gives -20
    // to 90, a high of 5 gives 0 to 5.
    g->setScale(high > 10 ? -20 : 0, high);
    g->setTicks(majors, 1, decimals);
    g->setToolTip(tip);
    // One caption per place. Only odd indices from 3 up (3, 5) draw in dark red, the rest in navy.
    // A place with no caption text gets an empty string from QStringList::value.
    for (int i = 0; i < places.size(); ++i) {
        g->addCaption(places[i], i % 2 == 1 && i > 1 ? QColor(192, 0, 0) : QColor(0, 0, 128));
        g->setCaption(i, captions.value(i));
    }
    return g;
}

} // namespace

f_anafp::f_anafp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(PortfolioNames::PerformanceAnalysis));
    setWindowFlags(FixedChildWindowFlags);
    setWindowTitle(QStringLiteral("Analisi Avanzata delle Performance di un Titolo ..."));
    // Twip sizes over 15: 9825/15 = 655 and 6270/15 = 418 pixels.
    setFixedSize(9825 / 15, 6270 / 15);

    auto* frame1 = AnalysisFrame(this, QStringLiteral("Dati Titolo:"), QColor(0, 0, 192), TwipsRect(30, 0, 9765, 1335));
    fields_.create(frame1, 3800, 300);
    AnalysisCaption(frame1, QStringLiteral("Data Primo Valore:"), TwipsRect(4880, 300, 0, 0));
    AnalysisCaption(frame1, QStringLiteral("Data Ultimo Valore:"), TwipsRect(4880, 750, 0, 0));
    t_dt1 = new QLineEdit(frame1);
    t_dt2 = new QLineEdit(frame1);
    t_dt1->setGeometry(TwipsRect(6780, 255, 1230, 300));
    t_dt2->setGeometry(TwipsRect(6780, 705, 1230, 300));
    t_dt1->setToolTip(QStringLiteral("Data di Inizio per l'Analisi del Titolo o Indice (Doppio Click per Aprire il Calendario)"));
    t_dt2->setToolTip(QStringLiteral("Data di Fine per l'Analisi del Titolo o Indice (Doppio Click per Aprire il Calendario)"));
    // The filter lets eventFilter catch double-clicks on both boxes.
    for (auto* box : {t_dt1, t_dt2}) {
        box->setFont(fields_.nome->font());
        box->setStyleSheet(QStringLiteral("background: rgb(192,255,255);"));
        box->installEventFilter(this);
    }
    auto* scegli = new QPushButton(QStringLiteral("&Scegli Titolo"), frame1);
    scegli->setGeometry(TwipsRect(8050, 255, 1600, 420));
    scegli->setToolTip(QStringLiteral("Scelta di un altro Titolo o Indice da Analizzare"));
    auto* calc = new QPushButton(QStringLiteral("&Ricalcola"), frame1);
    calc->setGeometry(TwipsRect(8050, 735, 1600, 420));
    calc->setToolTip(QStringLiteral("Ricalcolo delle Statistiche sul Titolo o Indice"));
    connect(scegli, &QPushButton::clicked, this, &f_anafp::scegli_Click);
    connect(calc, &QPushButton::clicked, this, &f_anafp::calc_Click);

    auto* frame2 = AnalysisFrame(this, QStringLiteral("Performance Titolo:"), QColor(192, 0, 0),
                                 TwipsRect(30, 1365, 9765, 4860));
    auto* panel = new QFrame(frame2);
    panel->setGeometry(TwipsRect(90, 240, 9585, 4530));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setToolTip(QStringLiteral("Indicatori delle Performance del Titolo o Indice"));
    auto* readouts = new QFrame(panel);
    readouts->setGeometry(TwipsRect(60, 60, 3900, 1500));
    readouts->setStyleSheet(QStringLiteral("background: black; border-right: 1px solid rgb(0,255,255); "
                                           "border-bottom: 1px solid rgb(0,255,255);"));
    const QFont plain = fields_.nome->font();
    // The read-outs panel's stylesheet draws borders; appending border: none keeps those borders
    // off each label inside it.
    for (auto* l : {ReadOut(readouts, QStringLiteral("Primo Valore:"), TwipsRect(60, 60, 1500, 420), false),
                    ReadOut(readouts, QStringLiteral("Ultimo Valore:"), TwipsRect(60, 540, 1500, 420), false),
                    ReadOut(readouts, QStringLiteral("Periodo:"), TwipsRect(60, 1020, 1500, 420), false),
                    ReadOut(readouts, QStringLiteral("gg"), TwipsRect(3450, 1020, 400, 420), false)})
        l->setStyleSheet(l->styleSheet() + QStringLiteral(" border: none;"));
    lab1 = ReadOut(readouts, QStringLiteral("0.0"), TwipsRect(1500, 30, 2300, 480), true);
    lab2 = ReadOut(readouts, QStringLiteral("0.0"), TwipsRect(1500, 510, 2300, 480), true);
    lab3 = ReadOut(readouts, QStringLiteral("0"), TwipsRect(1500, 990, 1900, 480), true);
    for (auto* l : {lab1, lab2, lab3})
        l->setStyleSheet(l->styleSheet() + QStringLiteral(" border: none;"));

    // On the small dials the lower two captions stay inside the rim, below the scale's end numbers.
    const QList<QPointF> small{{0.5, 0.3}, {0.5, 0.4}, {0.5, 0.69}, {0.5, 0.78}};
    // The yearly dial keeps seven captions, where indices 3 and 5 are the total and annual
    // percentages that CalcPerfTitolo rewrites; the small dials have four, with index 3 the
    // largest change.
    vu1 = Dial(panel, TwipsRect(4050, 60, 5400, 4380), 90, 11, 0,
               QStringLiteral("Indicatore delle Performance del Titolo o Indice su Base Annua"),
               {"Rendimento", "%", "Performance Totale:", "0.00 %", "Performance Annua:", "0.00 %", "Annuo"},
               {{0.5, 0.32}, {0.5, 0.38}, {0.5, 0.64}, {0.5, 0.7}, {0.5, 0.76}, {0.5, 0.82}, {0.5, 0.44}});
    vu2 = Dial(panel, TwipsRect(60, 1650, 1950, 2790), 5, 5, 0,
               QStringLiteral("Indicatore della Variazione Media Positiva Giornaliera del Titolo o Indice"),
               {"Avg +", "%", "Variaz. Max + :", "0.00 %"}, small);
    vu3 = Dial(panel, TwipsRect(2040, 1650, 1950, 2790), 5, 5, 0,
               QStringLiteral("Indicatore della Variazione Media Negativa Giornaliera del Titolo o Indice"),
               {"Avg -", "%", "Variaz. Max - :", "0.00 %"}, small);
    for (auto* g : {vu1, vu2, vu3})
        g->setFont(plain);

    TrackWindowOpen(this, MManager::PerformanceWindowOpen);
    const QDate today = Seams::clock().today();
    // The period starts as the twelve months up to the clock's today; readBounds turns these texts
    // into start_ and end_ before the first calculation needs them.
    t_dt1->setText(today.addMonths(-12).toString(DayMonthYearFormat));
    t_dt2->setText(today.toString(DayMonthYearFormat));
    readBounds();
    CalcPerfTitolo();
}

bool f_anafp::eventFilter(QObject* watched, QEvent* e)
{
    // Only double-clicks on the two date boxes are consumed; 11 marks the start box and 12 the end
    // box in MManager's caller code.
    if (e->type() == QEvent::MouseButtonDblClick && (watched == t_dt1 || watched == t_dt2)) {
        openCalendar(watched == t_dt1 ? 11 : 12, static_cast<QLineEdit*>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void f_anafp::openCalendar(qint16 code, QLineEdit* box)
{
    // The picker writes the chosen day into the box; the next calculation reads it.
    MManager::CalendarCallerCode = code;
    // Both shared fields are set before the picker runs: the code says which box called, the
    // target is the box itself.
    MManager::CalendarTarget = QVariant::fromValue<QObject*>(box);
    ExecRegisteredWindow(QLatin1String(Names::DatePicker), this);
}

void f_anafp::readBounds()
{
    // An unreadable text leaves the previous bound in force.
    if (const QDate d = ReadPeriodDate(t_dt1->text()); d.isValid())
        start_ = d;
    if (const QDate d = ReadPeriodDate(t_dt2->text()); d.isValid())
        end_ = d;
}

void f_anafp::calc_Click()
{
    // Typed dates are reread before each calculation, so an edit counts without any other
    // confirmation.
    readBounds();
    CalcPerfTitolo();
}

void f_anafp::scegli_Click()
{
    // The dates are reread first so the new security is measured over the period on screen.
    readBounds();
    MManager::ChooserCallerCode = 0;
    // A nonzero answer means a security was chosen, so it is calculated at once.
    if (ShowSecurityChooser(this) != 0)
        CalcPerfTitolo();
    else if (shownSecurity_ != 0)
        MManager::CurrentSecurityRN = shownSecurity_; // cancelled or refused: the security shown stays current
}

void f_anafp::CalcPerfTitolo()
{
    // The id is captured once so every read below, and shownSecurity_, refer to the same security
    // even if the shared value changes meanwhile.
    const qint32 security = MManager::CurrentSecurityRN;
    // Held in an optional so the busy pointer can be dropped before any message appears.
    std::optional<WaitPointer> wait;
    wait.emplace(Qt::BusyCursor);
    // Everything is read first, in one wait: a read that fails leaves the window as it was.
    std::optional<LockRefusalScope> read;
    // The lock-refusal scope is also optional: it closes right after the reads, with refused()
    // taken first, so no message runs inside it.
    read.emplace();
    const SecurityNamesRead names = ReadSecurityNames(DataDatabase(), security);
    PerformanceRead performance;
    QDate lastQuote;
    // A Result tests true when its read succeeded; each later read runs only while everything
    // before it did.
    Result failure = names.result;
    if (failure)
        failure = (performance = ComputePerformance(DataDatabase(), security, start_, end_)).result;
    // A readable period that simply holds no quote also says which period would.
    const bool periodRead = start_.isValid() && end_.isValid() && start_ <= end_;
    // The last quote date is read only when the computation succeeded without figures over an
    // ordered period; with start_ after end_ the message gets no extra line.
    if (failure && !performance.figures && periodRead)
        lastQuote = LastQuoteDate(DataDatabase(), security);
    const bool refused = read->refused();
    read.reset();
    // A failed read or a lock refusal stops here before any widget changes. The name joins the
    // message only when it belongs to the security already shown; a refusal passes no error text,
    // and !shown_ tells the call that nothing was shown yet.
    if (!failure || refused) {
        wait.reset();
        const QString what =
            QStringLiteral("le quotazioni ") +
            names.words(shown_ && security == shownSecurity_ ? fields_.nome->text() : QString());
        RefuseSecurityAnalysis(this, !shown_, shownSecurity_, what, refused ? QString() : failure.error());
        return;
    }
    // The reads succeeded, so the window takes this security even when its period holds no
    // figures.
    shown_ = true;
    shownSecurity_ = security;
    fields_.show(names.names);
    const std::optional<PerformanceFigures>& f = performance.figures;
    // Without figures every read-out and dial returns to zero, so nothing from the previous
    // security or period remains under the message.
    if (!f) {
        ShowWholeText(lab1, QStringLiteral("0.0"));
        ShowWholeText(lab2, QStringLiteral("0.0"));
        ShowWholeText(lab3, QStringLiteral("0"));
        for (auto* g : {vu1, vu2, vu3}) {
            g->setValue(0);
            g->setCaption(3, PercentCaption(0));
        }
        vu1->setCaption(5, PercentCaption(0));
        wait.reset(); // the normal pointer over the message
        QString text = QStringLiteral(
            "Valori non presenti per le Date selezionate, cambiare le Date del Periodo da analizzare ...");
        // The line naming the security and its last quote date is added only when the period was
        // in order.
        if (periodRead)
            text += QLatin1Char('\n') + NoQuoteInPeriodText(fields_.nome->text().trimmed(), lastQuote);
        ShowRefusal(text);
        return;
    }
    // The period snaps to the first and last quoted days and the boxes show them, so a later
    // Ricalcola starts from those days.
    start_ = f->firstDay;
    end_ = f->lastDay;
    t_dt1->setText(start_.toString(DayMonthYearFormat));
    t_dt2->setText(end_.toString(DayMonthYearFormat));
    ShowWholeText(lab1, PerformanceCloseText(f->firstClose, f->firstClose));
    ShowWholeText(lab2, PerformanceCloseText(f->firstClose, f->lastClose));
    ShowWholeText(lab3, GroupedText0(f->days));
    // An undefined performance (no days, a first close of 0) reads 0.
    vu1->setValue(CappedNeedle(f->annual.value_or(0), kYearlyNeedleCap));
    vu1->setCaption(3, PercentCaption(f->total.value_or(0)));
    vu1->setCaption(5, PercentCaption(f->annual.value_or(0)));
    vu2->setCaption(3, PercentCaption(f->largestChange));
    // The falling dial's caption shows the smallest change with its sign flipped, and its needle
    // the absolute mean fall, since its scale runs from 0 to 5.
    vu3->setCaption(3, PercentCaption(-f->smallestChange));
    // Each tooltip ends with its mean, or is just the prefix when there was no rise or fall.
    vu2->setToolTip(kPerfTip2 + (f->meanRise ? PlainText2(*f->meanRise) : QString()));
    vu3->setToolTip(kPerfTip3 + (f->meanFall ? PlainText2(*f->meanFall) : QString()));
    vu2->setValue(CappedNeedle(f->meanRise.value_or(0), kDailyNeedleCap));
    vu3->setValue(CappedNeedle(std::abs(f->meanFall.value_or(0)), kDailyNeedleCap));
}
