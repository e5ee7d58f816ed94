/*
 * The window that analyses the returns on the units of one security in the active portfolio: its
 * names, its last quote, and a grid with one row per operation plus a totals row. The constructor
 * lays out the frames in twips, prepares the grid, fills it with CalcQuoteFondo for the current
 * security and arranges the widening at first show. CalcQuoteFondo reads the portfolio name, the
 * security's names, its last quote and the operations' returns, and shows nothing new unless all
 * of them succeed. scegli_Click reruns it after a new pick. shownSecurity_ keeps the security on
 * display, 0 before the first successful load.
 */
#include "portfolio/f_anaf.h"
#include "core/typeddate.h"

#include "portfolio/analysisgrid.h"
#include "portfolio/portfolionames.h"
#include "portfolio/returns.h"
#include "core/childwindow.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/waitpointer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

using namespace GridColour;

namespace {
// Twelve widths in twips, one per grid column; the 1-twip columns at 5, 6 and 11 stay empty and
// unfitted.
const QList<int> kWidths{900, 2000, 1400, 1000, 900, 1, 1, 1200, 1300, 1200, 1200, 1};
}


f_anaf::f_anaf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(PortfolioNames::SecurityReturnsAnalysis));
    setWindowFlags(FixedChildWindowFlags);
    setWindowTitle(QStringLiteral("Analisi dei Rendimenti delle Quote del Titolo Selezionato ..."));
    setFixedSize(11760 / 15, 4095 / 15);

    auto* frame1 = AnalysisFrame(this, QStringLiteral("Dati Titolo:"), QColor(0, 0, 192), TwipsRect(30, 0, 11700, 1155));
    fields_.create(frame1, 4200, 270);
    AnalysisCaption(frame1, QStringLiteral("Ultima Quotazione del Titolo:"), TwipsRect(5700, 300, 0, 0));
    AnalysisCaption(frame1, QStringLiteral("Data:"), TwipsRect(5700, 600, 0, 0));
    AnalysisCaption(frame1, QStringLiteral("Valore:"), TwipsRect(5700, 870, 0, 0));
    l_ultdata_ = AnalysisField(frame1, TwipsRect(6500, 555, 1500, 270));
    l_ultdata_->setObjectName(QStringLiteral("l_ultdata"));
    l_ultquota_ = AnalysisField(frame1, TwipsRect(6500, 825, 1500, 270));
    auto* scegli = new QPushButton(QStringLiteral("&Scegli un altro Titolo"), frame1);
    scegli->setGeometry(TwipsRect(9300, 300, 2250, 585));
    scegli->setToolTip(QStringLiteral("Scelta del Titolo da Analizzare"));
    connect(scegli, &QPushButton::clicked, this, &f_anaf::scegli_Click);

    auto* frame2 = AnalysisFrame(this, QStringLiteral("Statistiche sulle Quote Possedute:"), QColor(192, 0, 0),
                                 TwipsRect(30, 1170, 11700, 2880));
    fgrid_ = new QTableWidget(frame2);
    fgrid_->setGeometry(TwipsRect(60, 240, 11580, 2550));
    fgrid_->setToolTip(QStringLiteral("Griglia delle Statistiche sulle Quote Possedute"));
    SetUpAnalysisGrid(fgrid_, kWidths, false);
    InstallGridClip(fgrid_, &filling_);

    TrackWindowOpen(this, MManager::SecurityStatsWindowOpen);
    // The grid is filled before the widening is arranged, so the first Show measures the filled
    // columns.
    CalcQuoteFondo();
    // Widened right of the security's name, basket and type.
    WidenForGridColumns(this, fgrid_, 5600 / 15);
}

void f_anaf::scegli_Click()
{
    MManager::ChooserCallerCode = 0;
    // Cancelled, or a pick whose security could not be read: the window stays on the security it shows.
    if (ShowSecurityChooser(this) == 0) {
        // The chooser may already have made another security current; restoring it keeps the
        // current security and the window in step.
        MManager::CurrentSecurityRN = shownSecurity_;
        return;
    }
    CalcQuoteFondo();
}

void f_anaf::CalcQuoteFondo()
{
    const qint32 security = MManager::CurrentSecurityRN;
    // With no current security, the window keeps what it shows.
    if (security == 0)
        return;
    std::optional<WaitPointer> wait;
    wait.emplace(Qt::BusyCursor);
    QSqlDatabase db = DataDatabase();
    // Everything is read first, in one wait: a read that fails leaves the window as it was.
    const LockRefusalScope read;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Nome FROM Portafogli WHERE RN = ?"));
    q.addBindValue(MManager::ActivePortfolioRN);
    Result failure;
    std::optional<QString> portfolioName;
    // A missing portfolio row is not a failure; only the title stays unchanged.
    if (!q.exec())
        failure = Result::failure(StatementErrorText(q.lastError()));
    else if (q.next())
        portfolioName = q.value(0).toString();
    SecurityNamesRead names;
    LastQuoteRead last;
    OperationReturns operations;
    // Each read runs only while every earlier one succeeded, so `failure` holds the first error.
    // The operations need the last quote and are skipped without one.
    if (failure)
        failure = (names = ReadSecurityNames(db, security)).result;
    if (failure)
        failure = (last = ReadLastQuote(db, security)).result;
    if (failure && last.quote)
        failure = (operations = LoadOperationReturns(db, MManager::ActivePortfolioRN, security, *last.quote))
                      .result;
    // A lock refusal counts as a failure even when every read succeeded; its message then carries
    // no reason.
    if (!failure || read.refused()) {
        wait.reset(); // the normal pointer over the message
        const QString what = QStringLiteral("i rendimenti delle quote ") +
                             names.words(security == shownSecurity_ ? fields_.nome->text() : QString());
        // With no security shown yet the window is still loading, so the refusal stops it from
        // opening.
        RefuseSecurityAnalysis(this, shownSecurity_ == 0, shownSecurity_, what,
                               read.refused() ? QString() : failure.error());
        return;
    }
    // From here every read has succeeded, and the window switches to the new security.
    shownSecurity_ = security;
    if (portfolioName)
        setWindowTitle(
            QStringLiteral("Analisi Statistica delle Quote del Titolo Selezionato ...   [Portafoglio: ") +
            *portfolioName + QLatin1Char(']'));
    fields_.show(names.names);
    if (!last.quote)
        return;  // the grid keeps the previous security's figures
    l_ultdata_->setText(UserDateText(last.quote->day, QLocale()));
    l_ultquota_->setText(LastCloseText(last.quote->close));

    const QList<OperationReturnRow>& rows = operations.rows;
    // Raised before clearContents so that no selection change during the fill reaches the
    // clipboard.
    filling_ = true;
    fgrid_->clearContents();
    const QStringList captions{"Data", "Descrizione", "Importo (€)", "N. Quote", "Valore", "", "", "Margine (€)",
                               "Capitale (€)", "Rend. % Totale", "Rend. % Annuo"};
    // A caption row, one row per operation and a totals row: 3 operations make 5 rows with the
    // totals in row 4, and no operations leave the caption row alone.
    fgrid_->setRowCount(rows.isEmpty() ? 1 : int(rows.size()) + 2);
    for (int c = 0; c < captions.size(); ++c)
        if (!captions[c].isEmpty())
            SetGridCell(fgrid_, 0, c, captions[c], Qt::black, palette().button().color(), Qt::AlignLeft);
    SecurityReturns sums;
    const auto right = Qt::AlignRight;
    // A missing percentage writes an empty cell, coloured as a zero.
    const auto percent = [&](int row, int col, const std::optional<double>& v, const QColor& bg) {
        SetGridCell(fgrid_, row, col, v ? PlainText2(*v) : QString(), SignColour(v.value_or(0)), bg, right);
    };
    for (int i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const int row = i + 1;
        SetGridCell(fgrid_, row, 0, ShortDateText(r.day), Blue, White, Qt::AlignHCenter);
        SetGridCell(fgrid_, row, 1, r.description, Blue, White, Qt::AlignLeft);
        SetGridCell(fgrid_, row, 2, GroupedText3(r.input.paid), Blue, White, right);
        SetGridCell(fgrid_, row, 3, GroupedText3(r.input.units), Blue, White, right);
        SetGridCell(fgrid_, row, 4, GroupedText3(r.input.valQuota), Blue, White, right);
        SetGridCell(fgrid_, row, 7, GroupedText3(r.result.margin), SignColour(r.result.margin), White, right);
        SetGridCell(fgrid_, row, 8, GroupedText3(r.result.capital), Blue, Cream, right);
        percent(row, 9, r.result.totalPercent, White);
        percent(row, 10, r.result.annualPercent, Cream);
        // The totals gather every operation's input and result as its row is written.
        sums.add(r.input, r.result);
    }
    if (!rows.isEmpty()) {
        const int last = int(rows.size()) + 1;
        fgrid_->setRowHeight(last, 270 / 15);
        SetGridCell(fgrid_, last, 0, ShortDateText(Seams::clock().today()), Blue, Cream, Qt::AlignHCenter);
        SetGridCell(fgrid_, last, 1, QStringLiteral("VALORI TOTALI (€):"), Blue, Cream, Qt::AlignLeft);
        SetGridCell(fgrid_, last, 2, GroupedText3(sums.amount()), Blue, Cream, right);
        SetGridCell(fgrid_, last, 3, GroupedText3(sums.units()), Blue, Cream, right);
        SetGridCell(fgrid_, last, 4, QString(), Blue, Cream, Qt::AlignLeft);
        SetGridCell(fgrid_, last, 7, GroupedText3(sums.margin()), SignColour(sums.margin()), Cream, right);
        SetGridCell(fgrid_, last, 8, GroupedText3(sums.capital()), Blue, DeepCream, right);
        // The means may be absent, leaving the cell empty; the colour follows the sum's sign.
        SetGridCell(fgrid_, last, 9, sums.meanTotal() ? PlainText2(*sums.meanTotal()) : QString(),
                    SignColour(sums.totalSum()), Cream, right);
        SetGridCell(fgrid_, last, 10, sums.meanAnnual() ? PlainText2(*sums.meanAnnual()) : QString(),
                    SignColour(sums.annualSum()), DeepCream, right);
    }
    // Fitted after the fill so the widths follow the new texts.
    FitGridColumns(fgrid_, kWidths);
    filling_ = false;
}
