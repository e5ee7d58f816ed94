/*
 * Lists the active portfolio's securities with amount, units, margin, capital and mean returns,
 * then charts capital and mean annual return. The constructor builds the header fields, the grid
 * and three hidden charts, and compute reads the portfolio's header row and its returns report in
 * one lock scope, refusing the window when either read fails. The grid holds a caption row, one
 * row per security and a totals row. fillCharts then reads the numbers back from the grid's texts,
 * and the composition window reads the same grid through grid().
 */
#include "portfolio/f_anap.h"

#include "portfolio/analysisgrid.h"
#include "portfolio/portfolionames.h"
#include "portfolio/returns.h"
#include "widgets/analysischart.h"
#include "widgets/wrapbutton.h"
#include "core/childwindow.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/waitpointer.h"
#include "core/windowregistry.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <cmath>

using namespace GridColour;

namespace {
// One width per grid column: nine captioned columns plus a last column of width 1.
const QList<int> kWidths{300, 800, 3600, 1250, 1000, 1250, 1250, 850, 850, 1};
}


namespace {
const QColor kHeader;  // the grid's own look
} // namespace

f_anap::f_anap(QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(PortfolioNames::ReturnsAnalysis));
    setWindowFlags(FixedChildWindowFlags);
    setWindowTitle(QStringLiteral("Analisi dei Rendimenti dei Titoli del Portafoglio Corrente ..."));
    // 11715/15 = 781 and 6930/15 = 462 pixels.
    setFixedSize(11715 / 15, 6930 / 15);
    auto* frame1 = AnalysisFrame(this, QStringLiteral("Dati Portafoglio:"), QColor(0, 0, 192), TwipsRect(30, 0, 11655, 1035));
    AnalysisCaption(frame1, QStringLiteral("Gestore:"), TwipsRect(120, 360, 0, 0));
    AnalysisCaption(frame1, QStringLiteral("Tipo:"), TwipsRect(120, 660, 0, 0));
    AnalysisCaption(frame1, QStringLiteral("Nome:"), TwipsRect(5340, 480, 0, 0));
    l_gestp_ = AnalysisField(frame1, TwipsRect(900, 300, 4300, 285));
    l_tipop_ = AnalysisField(frame1, TwipsRect(900, 600, 4300, 285));
    l_nomep_ = AnalysisField(frame1, TwipsRect(5940, 420, 3855, 285));
    const QFont plain = l_gestp_->font();
    auto* analisi = new WrapButton(QStringLiteral("       &Analisi Composizione"), frame1);
    analisi->setGeometry(TwipsRect(10020, 300, 1455, 585));
    analisi->setToolTip(QStringLiteral("Apertura della Finestra di Analisi della Composizione del Portafoglio"));
    connect(analisi, &QPushButton::clicked, this, &f_anap::analisi_Click);
    // The composition button works only when that window is registered.
    analisi->setEnabled(WindowRegistry::hasWindow(QLatin1String(PortfolioNames::CompositionAnalysis)));

    auto* frame2 = AnalysisFrame(this, QStringLiteral("Statistiche:"), QColor(192, 0, 0), TwipsRect(30, 1065, 11655, 5805));
    fgrid_ = new QTableWidget(frame2);
    fgrid_->setGeometry(TwipsRect(60, 180, 11535, 2325));
    fgrid_->setToolTip(QStringLiteral("Griglia delle Statistiche sui Titoli Posseduti"));
    SetUpAnalysisGrid(fgrid_, kWidths, true);
    // The clip handler gets the address of filling_, which compute holds true while it writes the
    // grid.
    InstallGridClip(fgrid_, &filling_);

    // The centre chart overlaps both side charts, as laid out; the side charts stay on top.
    grafico_ = new AnalysisChart(AnalysisChartData::Kind::Pie3D, QStringLiteral("Composizione Investimento (€)"), frame2);
    grafico_->setGeometry(TwipsRect(1440, 2535, 8745, 3195));
    grafico_->setToolTip(QStringLiteral("Grafico della Composizione del Capitale del Portafoglio"));
    grafico3_ = new AnalysisChart(AnalysisChartData::Kind::Pie, QStringLiteral("Composizione Investimento (%)"), frame2);
    grafico3_->setGeometry(TwipsRect(60, 2535, 3405, 3195));
    grafico3_->setToolTip(QStringLiteral("Grafico della Composizione Percentuale del Capitale del Portafoglio"));
    grafico2_ = new AnalysisChart(AnalysisChartData::Kind::Bars, QStringLiteral("Rendimenti Medi Annui (%)"), frame2);
    grafico2_->setGeometry(TwipsRect(8190, 2535, 3405, 3195));
    grafico2_->setToolTip(QStringLiteral("Grafico dei Rendimenti Annui Medi dei Titoli"));
    for (auto* c : {grafico_, grafico2_, grafico3_}) {
        c->setFont(plain);
        // Charts stay hidden until fillCharts has data, so a portfolio without securities shows
        // none.
        c->hide();
    }

    TrackWindowOpen(this, MManager::PortfolioStatsWindowOpen);
    compute();
    // Widened right of the left chart and the portfolio's manager and type.
    WidenForGridColumns(this, fgrid_, 3500 / 15);
}

AnalysisChart* f_anap::chart(int which) const
{
    // Any value other than 1 or 2 returns grafico3_.
    return which == 1 ? grafico_ : which == 2 ? grafico2_ : grafico3_;
}

void f_anap::compute()
{
    const WaitPointer wait(Qt::BusyCursor);
    const qint32 portfolio = MManager::ActivePortfolioRN;
    // Everything is read first, in one wait; the grid is then filled in one go, so nothing meets it half
    // filled. A load that fails opens no window: blank fields or a short grid would pass for the portfolio's.
    const LockRefusalScope load;
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Gestore, Nome, Tipologia FROM Portafogli WHERE RN = ?"));
    q.addBindValue(portfolio);
    Result failure;
    // Three empty texts: a portfolio with no matching row leaves the header fields blank without
    // failing the load.
    QStringList header(3);
    if (!q.exec())
        failure = Result::failure(StatementErrorText(q.lastError()));
    else if (q.next())
        header = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    PortfolioReturnsReport report;
    // The returns are read only when the header query succeeded.
    if (failure)
        report = LoadPortfolioReturns(DataDatabase(), portfolio);
    if (failure)
        failure = report.result;
    // A refused lock gives no error text; otherwise the message carries the failed read's error.
    if (!failure || load.refused()) {
        RefuseWindowLoad(this, QStringLiteral("i rendimenti dei titoli ") + ActivePortfolioWords(),
                         load.refused() ? QString() : failure.error());
        return;
    }
    l_gestp_->setText(header[0]);
    l_nomep_->setText(header[1]);
    l_tipop_->setText(header[2]);

    // filling_ stays true until the grid is complete, on both the empty and the full path.
    filling_ = true;
    fgrid_->clearContents();
    fgrid_->setRowCount(1);
    const int n = int(report.rows.size());
    // With no securities the grid keeps one blank row with no captions, and the charts stay
    // hidden.
    if (n == 0) {
        FitGridColumns(fgrid_, kWidths);
    filling_ = false;
        return;
    }
    const QStringList captions{"N.", "Inizio", "Titolo", "Importo (€)", "N. Quote", "Margine (€)", "Capitale (€)",
                               "% Totale", "% Annua"};
    for (int c = 0; c < captions.size(); ++c)
        SetGridCell(fgrid_, 0, c, captions[c], Qt::black, kHeader, Qt::AlignLeft);
    // Row 0 holds the captions, rows 1 to n the securities and row n+1 the totals;
    // ReturnsGridSecurities in the composition window reads rows by this layout.
    fgrid_->setRowCount(n + 2);
    const auto right = Qt::AlignRight;
    // An absent mean leaves the cell empty; the text colour follows the sign of the sum, not of
    // the mean.
    const auto writeMean = [&](int row, int col, const std::optional<double>& mean, double sum, const QColor& bg) {
        SetGridCell(fgrid_, row, col, mean ? PlainText2(*mean) : QString(), SignColour(sum), bg, right);
    };
    for (int i = 0; i < n; ++i) {
        const auto& r = report.rows[i];
        const int row = i + 1;
        SetGridCell(fgrid_, row, 0, QString::number(row), Qt::black, kHeader, Qt::AlignLeft);
        SetGridCell(fgrid_, row, 1, ShortDateText(r.firstDay), Blue, White, Qt::AlignHCenter);
        SetGridCell(fgrid_, row, 2, r.title, Blue, White, Qt::AlignLeft);
        SetGridCell(fgrid_, row, 3, GroupedText3(r.sums.amount()), Blue, White, right);
        SetGridCell(fgrid_, row, 4, PlainText3(r.sums.units()), Blue, White, right);
        // Without a quote, margin, capital and both means stay empty for that security.
        if (r.sums.hasQuote()) {
            SetGridCell(fgrid_, row, 5, GroupedText3(r.sums.margin()), SignColour(r.sums.margin()), White, right);
            SetGridCell(fgrid_, row, 6, GroupedText3(r.sums.capital()), Blue, Cream, right);
            writeMean(row, 7, r.sums.meanTotal(), r.sums.totalSum(), White);
            writeMean(row, 8, r.sums.meanAnnual(), r.sums.annualSum(), Cream);
        }
    }
    const int last = n + 1;
    const auto& t = report.totals;
    // 280/15 truncates to 18 pixels.
    fgrid_->setRowHeight(last, 280 / 15);
    SetGridCell(fgrid_, last, 0, QStringLiteral(" "), Blue, kHeader, Qt::AlignLeft);
    SetGridCell(fgrid_, last, 1, ShortDateText(Seams::clock().today()), Blue, Cream, Qt::AlignHCenter);
    SetGridCell(fgrid_, last, 2, QStringLiteral("VALORI TOTALI (€):"), Blue, Cream, Qt::AlignLeft);
    SetGridCell(fgrid_, last, 3, GroupedText3(t.amount()), Blue, Cream, right);
    SetGridCell(fgrid_, last, 4, GroupedText3(t.units()), Blue, Cream, right);
    SetGridCell(fgrid_, last, 5, GroupedText3(t.margin()), SignColour(t.margin()), Cream, right);
    SetGridCell(fgrid_, last, 6, GroupedText3(t.capital()), Blue, DeepCream, right);
    writeMean(last, 7, t.meanTotal(), t.totalSum(), Cream);
    writeMean(last, 8, t.meanAnnual(), t.annualSum(), DeepCream);
    // The button colour replaces kHeader on column 0 of every row and across the caption row.
    for (int row = 0; row <= last; ++row)
        if (auto* item = fgrid_->item(row, 0))
            item->setBackground(palette().button());
    for (int c = 0; c < captions.size(); ++c)
        fgrid_->item(0, c)->setBackground(palette().button());
    FitGridColumns(fgrid_, kWidths);
    filling_ = false;
    // Charts come last because they read the finished grid's texts.
    fillCharts(n);
}

void f_anap::fillCharts(int n)
{
    // Every chart gets at least two points; with one security the second point stays as clear()
    // leaves it.
    const int points = n < 2 ? 2 : n;
    const auto cell = [this](int row, int col) { return GridCellText(fgrid_, row, col); };
    for (auto* c : {grafico_, grafico2_, grafico3_}) {
        c->show();
        c->clear();
        c->setSeriesCount(1);
        c->setPointCount(points);
    }
    for (int i = 0; i < n; ++i) {
        // Column 6 holds the capital and column 8 the mean annual return, both parsed back from
        // their display text.
        const double capital = AnalysisGridNumber(cell(i + 1, 6));
        // Halves go to the even whole number, into 64 bits.
        grafico_->setValue(0, i, static_cast<double>(static_cast<qint64>(std::nearbyint(capital))));
        grafico3_->setValue(0, i, capital);
        grafico2_->setValue(0, i, AnalysisGridNumber(cell(i + 1, 8)));
        // Bars are labelled with the row number from column 0.
        grafico2_->setLabel(i, cell(i + 1, 0));
    }
    for (auto* c : {grafico_, grafico2_, grafico3_})
        c->redraw();
}

void f_anap::analisi_Click()
{
    // A command tip answer of -1 lets the composition window open; any other answer stops here.
    if (ShowCommandTip(2, QStringLiteral("06.02.01.00")) != -1)
        return;
    ExecRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis));
}
