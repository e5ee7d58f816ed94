/*
 * Compares the active portfolio's planned allocation over six fund categories with its actual one.
 * Form_Load reads the portfolio card for the planned percentages and type word, takes each
 * security's title and capital from the returns window's grid, opening that window if needed, and
 * passes both to ComputeComposition. The result fills a seven-row grid and sets the gauge needle
 * from the composition score, and fillCharts then draws planned and actual shares from the grid's
 * texts. A failed card read or a refused returns load refuses this window before any widget is
 * filled.
 */
#include "portfolio/f_anapp.h"
#include "core/fonts.h"

#include "core/childwindow.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/openflag.h"
#include "core/pictures.h"
#include "core/waitpointer.h"
#include "core/windowregistry.h"
#include "portfolio/allocation.h"
#include "portfolio/analysisgrid.h"
#include "portfolio/composition.h"
#include "portfolio/f_anap.h"
#include "portfolio/portfoliocard.h"
#include "portfolio/portfolionames.h"
#include "portfolio/returns.h"
#include "widgets/analysischart.h"
#include "widgets/dialgauge.h"
#include "widgets/wholetext.h"

#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace GridColour;

namespace {

// Six column widths: number, category, capital, planned, actual and difference.
const QList<int> kWidths{300, 3740, 1050, 930, 890, 830};
// Colour of a difference beyond MManager::CompositionTolerance.
const QColor kDarkRed(128, 0, 0);

// The security rows of the returns window's grid (between its caption row and its totals row),
// loading that window when it is not open; none when its load was refused (it said why).
std::optional<QList<CompositionSecurity>> ReturnsGridSecurities() {
    const QString name = QLatin1String(PortfolioNames::ReturnsAnalysis);
    // An open returns window is reused; otherwise it is run, and a rejected run yields no list at
    // all.
    if (!OpenRegisteredWindow(name) && ExecRegisteredWindow(name) == QDialog::Rejected)
        return std::nullopt;
    const auto* returns = qobject_cast<f_anap*>(OpenRegisteredWindow(name));
    // A window of another type gives an empty list rather than none, so the composition still
    // computes.
    if (!returns)
        return QList<CompositionSecurity>{};
    const QTableWidget* g = returns->grid();
    QList<CompositionSecurity> out;
    // Rows 1 to rowCount-2 skip the caption and totals rows, and a one-row grid gives none. Each
    // security pairs its title from column 2 with its capital text from column 6.
    for (int row = 1; row <= g->rowCount() - 2; ++row)
        out.append({GridCellText(g, row, 2), GridCellText(g, row, 6)});
    return out;
}

// The seven rows fill the grid's height, in a smaller font when they must; the category column
// gives up the room the number columns need, never below its own texts.
void FitCompositionGrid(QTableWidget* g) {
    const int inner = 2 * g->frameWidth();
    // Example: a 7-row grid 121 pixels high with a 1-pixel frame gives (121 - 2) / 7 = 17-pixel
    // rows, so the font shrinks by half points until its height plus 2 is at most 17 or it reaches
    // SmallestReadablePoints.
    const int rowHeight = (g->height() - inner) / g->rowCount();
    QFont font = g->font();
    while (QFontMetrics(font).height() + 2 > rowHeight && font.pointSizeF() > SmallestReadablePoints)
        font.setPointSizeF(std::max(SmallestReadablePoints, font.pointSizeF() - 0.5));
    g->setFont(font);
    // A minimum section size of 1 lets rows be set below the header's usual minimum height.
    g->verticalHeader()->setMinimumSectionSize(1);
    for (int row = 0; row < g->rowCount(); ++row)
        g->setRowHeight(row, rowHeight);
    FitGridColumns(g, kWidths);
    int others = 0;
    for (int col = 0; col < g->columnCount(); ++col)
        if (col != 1)
            others += g->columnWidth(col);
    g->resizeColumnToContents(1);
    // Column 1 takes the width the other columns leave, but never less than its widest text plus 4
    // pixels.
    g->setColumnWidth(1, std::max(g->columnWidth(1) + 4, g->width() - inner - others));
}

void SetUpGauge(DialGauge* g) {
    g->setScale(CompositionScaleLow, CompositionScaleHigh);
    // One major tick at each band limit of the type words.
    g->setTicks(6, 4, 0);
    const QStringList words{"Statico", "Tranquillo", "Equilibrato", "Dinamico", "Aggressivo", "Speculativo"};
    // Six equal bands span the scale; each word sits at its band's middle and the high end reads
    // 100 %.
    const double band = (CompositionScaleHigh - CompositionScaleLow) / 6;
    QList<DialGauge::ScaleText> texts;
    for (int i = 0; i < words.size(); ++i)
        texts.append({CompositionScaleLow + band * (i + 0.5), words[i]});
    texts.append({CompositionScaleHigh, QStringLiteral("100 %")});
    g->setScaleTexts(texts);
    const QList<QColor> colours{QColor(0, 128, 192), QColor(0, 160, 128), QColor(96, 176, 0),
                                QColor(224, 176, 0), QColor(224, 112, 0), QColor(192, 0, 0)};
    QList<DialGauge::Band> bands;
    // Band colours follow the order of the words.
    for (int i = 0; i < 6; ++i)
        bands.append({CompositionScaleLow + band * i, CompositionScaleLow + band * (i + 1), colours[i]});
    g->setBands(bands);
    const QStringList captions{"Asset Allocation Corrente", "Tipologia", "Attuale"};
    const QList<QPointF> places{{0.5, 0.32}, {0.5, 0.64}, {0.5, 0.73}};
    for (int i = 0; i < captions.size(); ++i) {
        // The title caption is navy; the other two are dark red.
        g->addCaption(places[i], i == 0 ? QColor(0, 0, 128) : QColor(128, 0, 0));
        g->setCaption(i, captions[i]);
    }
}

} // namespace

f_anapp::f_anapp(QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(PortfolioNames::CompositionAnalysis));
    setWindowFlags(FixedChildWindowFlags);
    setFixedSize(11760 / 15, 6225 / 15);
    auto* frame = new QGroupBox(this);
    frame->setGeometry(TwipsRect(60, -60, 11655, 6255));

    fgrid_ = new QTableWidget(frame);
    fgrid_->setGeometry(TwipsRect(60, 180, 7845, 1785));
    fgrid_->setToolTip(
        QStringLiteral("Griglia delle Tipologie di Fondo e Relative Percentuali di Composizione"));
    SetUpAnalysisGrid(fgrid_, kWidths, true);
    InstallGridClip(fgrid_, &filling_);

    vu1_ = new DialGauge(frame);
    vu1_->setGeometry(TwipsRect(7980, 180, 3600, 2715));
    vu1_->setToolTip(QStringLiteral("Indicatore della Tipologia Attuale del Portafoglio"));
    SetUpGauge(vu1_);

    // The caption reaches from the frame's edge to its field, which it stands against.
    auto* label = new QLabel(frame);
    label->setGeometry(TwipsRect(90, 2400, 3030, 285));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(ProgramFont(8.25, true));
    label->setStyleSheet(QStringLiteral("color: rgb(0,0,192);"));
    ShowWholeText(label, QStringLiteral("Tipologia Pianificata dell'Asset:"));
    l_tipop_ = AnalysisField(frame, TwipsRect(3150, 2340, 3615, 285));
    l_tipop_->setToolTip(QStringLiteral("Tipologia di Portafoglio Prevista"));

    auto* help = new QPushButton(frame);
    help->setGeometry(TwipsRect(7050, 2160, 705, 615));
    help->setIcon(ThemeIcon("help-contextual"));
    help->setIconSize(QSize(32, 32));
    help->setToolTip(QStringLiteral("Apri la Finestra con i Suggerimenti per l'Ottimizzazione"));
    // The help button is enabled only when the advisor window is registered.
    help->setEnabled(WindowRegistry::hasWindow(QLatin1String(PortfolioNames::Advisor)));
    connect(help, &QPushButton::clicked, this, &f_anapp::help_Click);

    grafico1_ =
        new AnalysisChart(AnalysisChartData::Kind::Pie, QStringLiteral("Composizione Pianificata"), frame);
    grafico1_->setGeometry(TwipsRect(60, 3000, 3135, 3195));
    grafico1_->setToolTip(QStringLiteral("Grafico della Composizione Percentuale Richiesta"));
    grafico2_ =
        new AnalysisChart(AnalysisChartData::Kind::Pie, QStringLiteral("Composizione Attuale"), frame);
    grafico2_->setGeometry(TwipsRect(3180, 3000, 3135, 3195));
    grafico2_->setToolTip(QStringLiteral("Grafico della Composizione Percentuale Attuale"));
    grafico3_ =
        new AnalysisChart(AnalysisChartData::Kind::Bars, QStringLiteral("Confronto Composizioni (%)"), frame);
    grafico3_->setGeometry(TwipsRect(6300, 3000, 5295, 3195));
    grafico3_->setToolTip(QStringLiteral("Grafico per il confronto della Composizione Richiesta ed Attuale"));
    for (auto* c : {grafico1_, grafico2_, grafico3_})
        c->hide();

    TrackWindowOpen(this, MManager::CompositionWindowOpen);
    Form_Load();
}

AnalysisChart* f_anapp::chart(int which) const {
    return which == 1 ? grafico1_ : which == 2 ? grafico2_ : grafico3_;
}

void f_anapp::Form_Load() {
    setWindowTitle(QStringLiteral("Analisi della Composizione del Portafoglio ") +
                   MManager::ActivePortfolioName + QStringLiteral(" ..."));
    const WaitPointer wait;

    // Everything is read and computed first, in one wait; the grid is then filled in one go. Without the
    // planned allocation or the returns the figures would be partial: the window does not open.
    const LockRefusalScope load;
    const QString what = QStringLiteral("la composizione ") + ActivePortfolioWords();
    const PortfolioCardRead read = ReadPortfolioCard(DataDatabase(), MManager::ActivePortfolioRN);
    // A card that fails to read refuses the window with its error; a missing card is no error and
    // leaves the planned texts and the type word empty.
    if (!read.result) {
        RefuseWindowLoad(this, what, read.result.error());
        return;
    }
    std::array<QString, 6> planned;
    QString typeWord;
    if (const std::optional<PortfolioCard>& card = read.card) {
        for (size_t i = 0; i < planned.size(); ++i)
            if (!card->percentages[i].isNull())
                planned[i] = PlainText2(card->percentages[i].toDouble());
        typeWord = card->Analisi.toString();
    }
    const std::optional<QList<CompositionSecurity>> securities = ReturnsGridSecurities();
    if (!securities) {
        // The returns window said what it could not read; this one needs its figures.
        RefuseWindowLoad(this, what + QStringLiteral(", che si calcola dai rendimenti dei titoli"));
        return;
    }
    l_tipop_->setText(typeWord);
    // The planned figures go in as display texts, the same texts the grid shows.
    const Composition c = ComputeComposition(*securities, planned);

    filling_ = true;
    fgrid_->clearContents();
    // Row 0 holds the captions and rows 1 to 6 the six fund categories.
    fgrid_->setRowCount(7);
    const QBrush header = palette().button();
    const QStringList captions{"N.",        "Tipologia di Fondo", "Capitale (€)",
                               "% Pianif.", "% Attuale",          "Differenza"};
    for (int col = 0; col < captions.size(); ++col) {
        SetGridCell(fgrid_, 0, col, captions[col], Qt::black, header.color(), Qt::AlignLeft);
    }
    for (int i = 0; i < 6; ++i) {
        const int row = i + 1;
        SetGridCell(fgrid_, row, 0, QString::number(row), Qt::black, header.color(), Qt::AlignLeft);
        SetGridCell(fgrid_, row, 1, QString::fromUtf8(FundCategoryCaptions[i]), Blue, White, Qt::AlignLeft);
        SetGridCell(fgrid_, row, 2, GroupedText3(c.capitals[i]), Blue, Cream, Qt::AlignRight);
        SetGridCell(fgrid_, row, 3, planned[i], Blue, White, Qt::AlignRight);
        SetGridCell(fgrid_, row, 4, PlainText2(c.actual[i]), Blue, White, Qt::AlignRight);
        // A difference strictly beyond the tolerance, of either sign, is marked dark red; one
        // equal to it stays blue.
        const bool off = std::abs(c.differences[i]) > MManager::CompositionTolerance;
        SetGridCell(fgrid_, row, 5, PlainText2(c.differences[i]), off ? kDarkRed : Blue, Cream,
                    Qt::AlignRight);
    }
    // The grid is fitted after its texts are in, since the category column sizes to its contents.
    FitCompositionGrid(fgrid_);
    filling_ = false;

    vu1_->setValue(CompositionNeedle(c.score));
    // Charts come last because they parse the finished grid.
    fillCharts();
}

void f_anapp::fillCharts() {
    const auto number = [this](int row, int col) {
        return AnalysisGridNumber(GridCellText(fgrid_, row, col));
    };
    for (auto* chart : {grafico1_, grafico2_, grafico3_}) {
        chart->show();
        chart->clear();
        // grafico3_ carries two series, planned then actual, side by side; the pies carry one.
        chart->setSeriesCount(chart == grafico3_ ? 2 : 1);
        chart->setPointCount(6);
    }
    for (int i = 0; i < 6; ++i) {
        grafico1_->setValue(0, i, number(i + 1, 3));
        grafico2_->setValue(0, i, number(i + 1, 4));
        grafico3_->setValue(0, i, number(i + 1, 3));
        grafico3_->setValue(1, i, number(i + 1, 4));
        // Pie slices are labelled 1 to 6, matching the grid's N. column.
        grafico1_->setLabel(i, QString::number(i + 1));
        grafico2_->setLabel(i, QString::number(i + 1));
    }
    grafico3_->setLegend(0, QStringLiteral("Pianif."));
    grafico3_->setLegend(1, QStringLiteral("Attuale"));
    for (auto* chart : {grafico1_, grafico2_, grafico3_})
        chart->redraw();
}

void f_anapp::help_Click() {
    ExecRegisteredWindow(QLatin1String(PortfolioNames::Advisor), this);
}

void f_anapp::keyPressEvent(QKeyEvent* e) {
    // The help button is the window's default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        help_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}
