#include "signals/f_segf.h"
#include "core/datawork.h"
#include "core/fonts.h"

#include "signals/gaugefill.h"
#include "signals/notesexportcommand.h"
#include "signals/signalsgrid.h"
#include "widgets/dialgauge.h"
#include "widgets/wholetext.h"
#include "core/advancedchart.h"
#include "core/childwindow.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lastquote.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/waitpointer.h"
#include "core/securityparams.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace Signals;

namespace {
QRect Twips(int x, int y, int w, int h) {
    return QRect(x / 15, y / 15, w / 15, h / 15);
}

QLabel* PanelLabel(QWidget* parent, const QString& text, const QRect& at, const QColor& colour, double points,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    l->setFont(ProgramFont(points));
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("background: black; color: %1;").arg(colour.name()));
    ShowWholeText(l, text);
    return l;
}

void PanelLine(QWidget* parent, const QRect& at) {
    auto* line = new QFrame(parent);
    line->setGeometry(at);
    line->setStyleSheet(QStringLiteral("background: rgb(0,255,255);"));
}

const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 128, 0);

// Bands 0 to 4 as the panel colours them: red at both ends, yellow next, green in the middle.
QList<DialGauge::Band> Bands(const std::array<std::array<double, 2>, 5>& b) {
    const QColor colours[5] = {kRed, kYellow, kGreen, kYellow, kRed};
    QList<DialGauge::Band> bands;
    for (int i = 0; i < 5; ++i)
        bands << DialGauge::Band{b[i][0], b[i][1], colours[i]};
    return bands;
}

DialGauge* MakeDial(QWidget* parent, const QRect& at, const QString& caption) {
    auto* g = new DialGauge(parent);
    g->setGeometry(at);
    g->setDialColour(QColor(0, 0, 0), QColor(255, 255, 255));
    g->setNeedleCount(2);
    g->setOctagonalFrame(true);
    g->setBandRing(0.70, 0.78);
    g->setTickReach(0.70, 0.85, 0.70, 0.80);
    g->setNeedleColour(0, QColor(192, 0, 192));
    g->setNeedleShape(0, 0.60, 0.05);
    g->setNeedleColour(1, QColor(255, 255, 0));
    g->setNeedleShape(1, 0.65, 0.10);
    g->addCaption({0.5, 0.72}, QColor(0, 255, 255));
    g->setCaption(0, caption);
    return g;
}

void ApplyDial(DialGauge* g, QLabel* label, const DialFill& d, int decimals) {
    g->setScale(d.minimum, d.maximum);
    g->setBands(Bands(d.bands));
    // The tick numbers without the decimals that would all be 0, so wide scales stay legible.
    while (decimals > 0 && RoundHalfAway(d.minimum, decimals - 1) == d.minimum &&
           RoundHalfAway(d.majorInterval, decimals - 1) == d.majorInterval)
        --decimals;
    g->setTickIntervals(d.majorInterval, d.minorInterval, decimals);
    g->setNeedleValue(1, d.needle1);
    ShowWholeText(label, d.label);
    g->setNeedleValue(0, d.needle0);
}
} // namespace

f_segf::f_segf(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("f_segf"));
    setWindowTitle(QStringLiteral("Sistema Esperto per l'Analisi Avanzata dei Titoli del Portafoglio ..."));
    setWindowFlags(FixedChildWindowFlags);
    setFixedSize(13185 / 15, 8835 / 15);

    auto* frame1 = new QFrame(this);
    frame1->setFrameShape(QFrame::StyledPanel);
    frame1->setGeometry(Twips(30, 30, 13125, 825));
    const auto caption = [&](const QString& text, int y) {
        auto* l = new QLabel(frame1);
        l->setObjectName(QStringLiteral("caption"));
        // Right-aligned against its field and free to reach the frame's left edge: the
        // program's font is wider than the one these captions were laid out for.
        l->setGeometry(Twips(30, y, 1590, 285));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(ProgramFont(8.25, true));
        ShowWholeText(l, text);
    };
    caption(QStringLiteral("Gestore:"), 180);
    caption(QStringLiteral("Nome Portafoglio:"), 510);
    const auto field = [&](int y) {
        auto* l = new QLabel(frame1);
        l->setGeometry(Twips(1680, y, 4500, 285));
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
        l->setPalette(p);
        return l;
    };
    l_gestp = field(180);
    l_nomep = field(450);
    l_gestp->setObjectName(QStringLiteral("l_gestp"));
    l_nomep->setObjectName(QStringLiteral("l_nomep"));
    const auto pushButton = [&](const QString& text, const QString& tip, const QRect& at) {
        auto* b = new QPushButton(text, frame1);
        b->setGeometry(at);
        b->setToolTip(tip);
        b->setFont(ProgramFont(8.25, true));
        return b;
    };
    scegli = pushButton(QStringLiteral("Apri un altro &Portafoglio"),
                        QStringLiteral("Scelta di un altro Portafoglio da Analizzare"), Twips(6390, 300, 2475, 345));
    aggiorna = pushButton(QStringLiteral("&Riaggiorna"), QStringLiteral("Riaggiorna l'Analisi con i Dati correnti"),
                          Twips(9180, 300, 1395, 345));
    esporta = pushButton(QStringLiteral("&Esporta Note"),
                         QStringLiteral("Esporta le Annotazioni per il Trading su TXT e HTML"),
                         Twips(11400, 300, 1485, 345));
    scegli->setObjectName(QStringLiteral("scegli"));
    aggiorna->setObjectName(QStringLiteral("aggiorna"));
    esporta->setObjectName(QStringLiteral("esporta"));
    connect(scegli, &QPushButton::clicked, this, &f_segf::scegli_Click);
    connect(aggiorna, &QPushButton::clicked, this, &f_segf::aggiorna_Click);
    connect(esporta, &QPushButton::clicked, this, &f_segf::esporta_Click);

    auto* frame2 = new QFrame(this);
    frame2->setFrameShape(QFrame::StyledPanel);
    frame2->setGeometry(Twips(30, 810, 13125, 5565));
    const auto heading = [&](const QString& text, const QRect& at) {
        auto* l = new QLabel(text, frame2);
        l->setGeometry(at);
        l->setFrameStyle(QFrame::Panel | QFrame::Raised);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(ProgramFont(8.25, true));
        return l;
    };
    headings_[0] = heading(QStringLiteral("Dati dei Titoli"), Twips(90, 150, 5565, 270));
    headings_[1] = heading(QStringLiteral("Dati degli Indicatori"), Twips(5670, 150, 4605, 255));
    headings_[2] = heading(QStringLiteral("Trading Systems"), Twips(10290, 150, 2475, 255));
    fgrid = new SignalsGrid(frame2);
    fgrid->setObjectName(QStringLiteral("fgrid"));
    fgrid->setFont(ProgramFont(7.5));
    fgrid->setTextElideMode(Qt::ElideNone);
    fgrid->horizontalHeader()->setFont(ProgramFont(8));
    fgrid->setGeometry(Twips(60, 390, 13005, 5115));
    connect(fgrid, &QTableWidget::cellClicked, this, [this] { fgrid_Click(); });
    connect(fgrid, &QTableWidget::cellDoubleClicked, this, [this] { fgrid_DblClick(); });
    connect(fgrid, &SignalsGrid::keyReleased, this, [this] { fgrid_Click(); });
    // The headings stand over their columns as these widen and scroll.
    connect(fgrid->horizontalHeader(), &QHeaderView::sectionResized, this, &f_segf::placeHeadings);
    connect(fgrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &f_segf::placeHeadings);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setGeometry(Twips(30, 6390, 13125, 2415));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setStyleSheet(QStringLiteral("QFrame#SSPanel1 { background: black; }"));
    panel->setToolTip(QStringLiteral("Indicatori Tecnici del Titolo o Indice"));
    buildPanel(panel);

    TrackWindowOpen(this, MManager::SignalsWindowOpen);
    setBuilding(true);
    // The portfolio's securities are read before the window is shown: refused, nothing stands in the
    // frame while the read waits, and the window does not open. Any other failure is the build's to tell.
    {
        const LockRefusalScope read;
        PortfolioMembers members = LoadPortfolioMembers(DataDatabase(), MManager::ActivePortfolioRN);
        if (read.refused()) {
            RefuseWindowLoad(this, membersText(MManager::ActivePortfolioName));
            return;
        }
        firstMembers_ = std::move(members);
    }
    // The grid is built once the window stands in the frame, so it fills in view and a second
    // command finds this window instead of making another.
    QTimer::singleShot(0, this, &f_segf::Form_Load);
}

QString f_segf::membersText(const QString& portfolioName) {
    return portfolioName.trimmed().isEmpty() ? QStringLiteral("i titoli del Portafoglio")
                                             : QStringLiteral("i titoli del Portafoglio ") + portfolioName.trimmed();
}

void f_segf::buildPanel(QWidget* panel) {
    const QColor cyan(0, 255, 255), green(0, 255, 0), red(255, 0, 0), magenta(255, 0, 255);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const char* captions[4] = {"RSI:", "ROC:", "MACD:", "Pista C.:"};
    for (int i = 0; i < 4; ++i) {
        // The captions end a little short of their values, which may fill their labels.
        PanelLabel(panel, QString::fromUtf8(captions[i]), Twips(30, 180 + 480 * i, 780, 210), cyan, 9.75, right);
        lb[i] = PanelLabel(panel, QStringLiteral("0.00"), Twips(840, 90 + 480 * i, 1410, 405), green, 20.25, right);
    }
    PanelLabel(panel, QStringLiteral("(Valore Media Mobile)"), Twips(270, 2070, 1935, 240), magenta, 9);
    PanelLine(panel, Twips(2340, 30, 15, 2340));
    PanelLabel(panel, QStringLiteral("Val.:"), Twips(2400, 90, 405, 270), cyan, 9.75);
    // As wide as the column allows: an eight-digit close stays whole at the smallest readable size.
    lbv = PanelLabel(panel, QStringLiteral("000.00"), Twips(2820, 90, 870, 285), green, 12, right);
    // The extremes stand above and below the bar across the whole column, so eight-digit
    // values keep a readable type; the bar and its marks make room for them.
    lbvma = PanelLabel(panel, QStringLiteral("255"), Twips(2370, 420, 1320, 225), red, 8.25, right);
    PanelLabel(panel, QStringLiteral("(Max)"), Twips(2400, 690, 630, 240), magenta, 9, Qt::AlignCenter);
    lbvmi = PanelLabel(panel, QStringLiteral("0"), Twips(2370, 2130, 1320, 210), red, 8.25, right);
    gauge = new QProgressBar(panel);
    gauge->setOrientation(Qt::Vertical);
    gauge->setRange(0, 255);
    gauge->setValue(0);
    gauge->setTextVisible(false);
    constexpr int barTop = 690, barHeight = 1410;
    gauge->setGeometry(Twips(3240, barTop, 375, barHeight));
    // The marks keep their places along the bar as it was drawn 1875 twips tall from 450.
    const auto along = [](int y) { return barTop + (y - 450) * barHeight / 1875; };
    for (int y : {720, 930, 1170, 1590, 1800, 2040})
        PanelLine(panel, Twips(3105, along(y), 60, 15));
    for (int y : {1380, 2250})
        PanelLine(panel, Twips(3045, along(y), 120, 15));
    PanelLine(panel, Twips(3060, along(510), 120, 15));
    PanelLine(panel, Twips(3705, 30, 15, 2340));

    const char* names[4] = {"RSI", "ROC", "MACD", "PC"};
    for (int i = 0; i < 4; ++i)
        aga[i] = MakeDial(panel, Twips(3720 + 2340 * i, 30, 2355, 2355), QString::fromUtf8(names[i]));
    // The RSI dial keeps this design for good; the others until the first fill.
    aga[0]->setScale(0, 100);
    aga[0]->setBands({{80, 100, kRed}, {70, 80, kYellow}, {30, 70, kGreen}, {20, 30, kYellow}, {0, 20, kRed}});
    aga[0]->setTickIntervals(10, 5);
    for (int i = 1; i < 4; ++i) {
        aga[i]->setScale(-10, 10);
        aga[i]->setBands({{8, 10, kRed}, {7, 8, kYellow}, {-7, 7, kGreen}, {-8, -7, kYellow}, {-10, -8, kRed}});
        aga[i]->setTickIntervals(2, 1);
    }
    for (int i = 0; i < 4; ++i) {
        const double middle = i == 0 ? 50 : 0;
        aga[i]->setNeedleValue(0, middle);
        aga[i]->setNeedleValue(1, middle);
    }
    lb[0]->setObjectName(QStringLiteral("lb1"));
    lb[1]->setObjectName(QStringLiteral("lb2"));
    lb[2]->setObjectName(QStringLiteral("lb3"));
    lb[3]->setObjectName(QStringLiteral("lb4"));
    lbv->setObjectName(QStringLiteral("lbv"));
    lbvmi->setObjectName(QStringLiteral("lbvmi"));
    lbvma->setObjectName(QStringLiteral("lbvma"));
}

void f_segf::placeHeadings() {
    // Each heading over its columns: the security's, the indicators' and the systems'.
    const std::pair<int, int> spans[3] = {{ColNP, ColChart}, {ColRsiWord, ColTrackWord}, {ColRsiSignal, ColPrimarySignal}};
    const QHeaderView* header = fgrid->horizontalHeader();
    const int origin = fgrid->x() + fgrid->viewport()->x();
    const int visibleRight = origin + fgrid->viewport()->width();
    for (int i = 0; i < 3; ++i) {
        const auto [first, last] = spans[i];
        const int left = std::max(origin, origin + header->sectionViewportPosition(first));
        const int right = std::min(visibleRight, origin + header->sectionViewportPosition(last) + header->sectionSize(last));
        headings_[i]->setVisible(right - left > 8);
        headings_[i]->setGeometry(left, headings_[i]->y(), std::max(0, right - left), headings_[i]->height());
        ShowWholeText(headings_[i], headings_[i]->text()); // smaller where its columns are scrolled out of sight

    }
}

DialGauge* f_segf::dial(int n) const {
    return n >= 1 && n <= 4 ? aga[n - 1] : nullptr;
}

QLabel* f_segf::valueLabel(const char* name) const {
    return findChild<QLabel*>(QLatin1String(name));
}

QPushButton* f_segf::button(const char* name) const {
    return findChild<QPushButton*>(QLatin1String(name));
}

std::vector<SignalsExportRow> f_segf::exportRows() const {
    std::vector<SignalsExportRow> rows;
    for (int r = 1; r < fgrid->rows(); ++r) {
        SignalsExportRow row;
        row.rnText = fgrid->text(r, ColRN);
        row.title = fgrid->text(r, ColTitle).simplified();
        for (int i = 0; i < 5; ++i)
            row.imageSlots[i] = fgrid->slot(r, ColRsiSignal + i);
        rows.push_back(row);
    }
    return rows;
}

void f_segf::setBuilding(bool on) {
    building_ = on;
    for (QPushButton* b : {scegli, aggiorna, esporta})
        b->setEnabled(!on);
}

void f_segf::Form_Load() {
    if (closing_)
        return;
    QPointer<f_segf> self(this);
    LoadGrid();
    if (!self || closing_)
        return;
    loaded_ = true;
    Form_Activate();
}

void f_segf::LoadGrid() {
    if (building_ && loaded_)
        return;
    setBuilding(true);
    QPointer<f_segf> self(this);
    std::optional<WaitPointer> pointer;
    pointer.emplace(Qt::BusyCursor); // the arrow with the hourglass
    QString firstError;
    const auto note = [&firstError](const Result& r) {
        if (!r && firstError.isEmpty())
            firstError = r.error();
    };
    // A read refused for another copy's lock ends the build at once: a grid with holes would pass for
    // the portfolio's signals. The security the build made current goes back with its parameters.
    const qint32 securityBefore = MManager::CurrentSecurityRN;
    const SecurityParamsRecord paramsBefore = MManager::SecurityParams;
    const auto refused = [&](const QString& what) {
        MManager::CurrentSecurityRN = securityBefore;
        MManager::SecurityParams = paramsBefore;
        pointer.reset();
        refuseBuild(what);
    };

    const QString portfolioName = MManager::ActivePortfolioName;
    l_nomep->setText(portfolioName);
    l_gestp->setText(MManager::ActivePortfolioManager);
    fgrid->clearGrid();
    placeHeadings();
    PortfolioMembers portfolio;
    if (firstMembers_) { // read as the window was made
        portfolio = std::move(*firstMembers_);
        firstMembers_.reset();
    } else {
        const LockRefusalScope read;
        portfolio = LoadPortfolioMembers(DataDatabase(), MManager::ActivePortfolioRN);
        if (read.refused()) {
            refused(membersText(portfolioName));
            return;
        }
    }
    note(portfolio.result);
    const int count = int(portfolio.members.size());
    fgrid->setDataRows(std::max(1, count));
    std::vector<GridRow> built;
    QList<SecurityLastQuote> withoutQuotes; // the rows left empty, told in the status bar
    for (int i = 0; i < count; ++i) {
        const PortfolioMember& member = portfolio.members[size_t(i)];
        MManager::CurrentSecurityRN = member.rnTitolo;
        QuoteWindow quotes;
        {
            // One wait for the security's reads.
            const LockRefusalScope read;
            quotes = LoadQuoteWindow(DataDatabase(), member.rnTitolo, Seams::clock().today());
            if (!read.refused() && quotes.result.ok() && quotes.dates.empty())
                withoutQuotes.append({member.nome.trimmed(), LastQuoteDate(DataDatabase(), member.rnTitolo)});
            if (read.refused()) {
                refused(QStringLiteral("le quotazioni di ") + member.nome.trimmed());
                return;
            }
            const Result params = LoadSecurityParams();
            if (read.refused()) {
                refused(QStringLiteral("i parametri di ") + member.nome.trimmed());
                return;
            }
            // Another security's parameters are still in force: the row is left empty, and told.
            if (!params) {
                note(params);
                continue;
            }
        }
        note(quotes.result);
        built.push_back(BuildSecurityRow(member, quotes, MManager::SecurityParams, series_));
        fgrid->writeRow(i + 1, built.back());
        TurnEvents();
        // The window may have been closed meanwhile: the build ends with it.
        if (!self || self->closing_) {
            if (!firstError.isEmpty())
                ShowError(firstError);
            return;
        }
    }
    shownBuild_ = ShownBuild{MManager::ActivePortfolioRN, portfolioName, l_gestp->text(), std::move(built)};
    setBuilding(false);
    placeHeadings();
    pointer.reset();
    if (!withoutQuotes.isEmpty())
        ShowStatus(NoQuoteInPeriodText(withoutQuotes));
    if (!firstError.isEmpty())
        ShowError(firstError);
}

void f_segf::refuseBuild(const QString& what) {
    setBuilding(false);
    if (loaded_ && shownBuild_ && shownBuild_->portfolio == MManager::ActivePortfolioRN) {
        // A rebuild of the same portfolio: the grid shows again what the last build read.
        l_nomep->setText(shownBuild_->name);
        l_gestp->setText(shownBuild_->manager);
        fgrid->clearGrid();
        fgrid->setDataRows(std::max(1, int(shownBuild_->rows.size())));
        for (size_t i = 0; i < shownBuild_->rows.size(); ++i)
            fgrid->writeRow(int(i) + 1, shownBuild_->rows[i]);
        placeHeadings();
        Form_Activate();
        ShowError(
            LockRefusalText() +
            QStringLiteral(": non è stato possibile leggere %1; la griglia mostra ancora i segnali letti in "
                           "precedenza. Riaggiornare al termine del suo lavoro.")
                .arg(what));
        return;
    }
    // The first build, or another portfolio's: there is nothing true to show, and the window goes.
    const QString text =
        loaded_ ? LockRefusalText() + QStringLiteral(": non è stato possibile leggere %1, e la finestra "
                                                     "è stata chiusa. Riprovare al termine del suo lavoro.")
                                          .arg(what)
                : LoadRefusedText(what);
    close();
    ShowError(text);
}

void f_segf::Form_Activate() {
    if (fgrid->rows() < 2)
        return;
    if (isActiveChild())
        fgrid->setFocus();
    fgrid->setGridCell(1, 1);
    fgrid_Click();
    fgrid->viewport()->update();
}

void f_segf::fgrid_Click() {
    fillGauges(3);
}

void f_segf::fillGauges(int macdDecimals) {
    if (fgrid->rows() < 2)
        return;
    const int row = std::max(1, fgrid->gridRow());
    const GaugePanelFill f = FillGauges([&](int c) { return fgrid->text(row, c); }, macdDecimals);
    ShowWholeText(lbvma, f.lbvma);
    ShowWholeText(lbvmi, f.lbvmi);
    ShowWholeText(lbv, f.lbv);
    gauge->setValue(std::clamp(f.bar, 0, 255));
    aga[0]->setNeedleValue(1, f.rsi);
    ShowWholeText(lb[0], f.lb1);
    aga[0]->setNeedleValue(0, f.rsiAverage);
    ApplyDial(aga[1], lb[1], f.roc, 1);
    ApplyDial(aga[2], lb[2], f.macd, 2);
    ApplyDial(aga[3], lb[3], f.track, 1);
}

void f_segf::fgrid_DblClick() {
    if (fgrid->gridCol() != ColChart)
        return;
    fillGauges(2);
    const int row = std::max(1, fgrid->gridRow());
    // The empty row of a portfolio without securities holds no security: nothing opens.
    const qint32 rn = fgrid->text(row, ColRN).trimmed().toInt();
    if (rn != 0) {
        // The chart reads the security itself, with one wait for another copy's lock, and makes it
        // current once read; its indicator comes from the parameters it read.
        const QString title = fgrid->text(row, ColTitle);
        const qsizetype basket = title.lastIndexOf(QStringLiteral("   ("));
        (void)OpenAdvancedChart(rn, (basket < 0 ? title : title.left(basket)).simplified(),
                                [](const SecurityParamsRecord& p) { return ChartIndicatorOf(p.PreferenzaTS); });
    }
    if (fgrid->rows() >= 2)
        fgrid->setGridCell(std::max(1, fgrid->gridRow()), ColChart);
}

void f_segf::aggiorna_Click() {
    if (building_)
        return;
    LoadGrid();
}

void f_segf::scegli_Click() {
    if (building_)
        return;
    QPointer<f_segf> self(this);
    ExecRegisteredWindow(QLatin1String(Names::PortfolioOpener));
    // Rebuilt whatever was chosen: a cancel leaves no active portfolio and an empty grid.
    if (self && !closing_)
        aggiorna_Click();
}

void f_segf::esporta_Click() {
    RunTradingNotesExport(exportRows());
}

bool f_segf::isActiveChild() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->windowState() & Qt::WindowActive;
    return isActiveWindow();
}

void f_segf::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (activationHooked_)
        return;
    activationHooked_ = true;
    if (placeInFrame_)
        parentWidget()->move(Twips(45, 345, 0, 0).topLeft());
    // Inside the frame the window is activated as a child, which its own window never hears of.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive) && loaded_)
                RunActivationWork(this, [this] { Form_Activate(); });
        });
    }
}

bool f_segf::event(QEvent* e) {
    // In the frame the window has its own place.
    if (e->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isVisible())
            placeInFrame_ = true;
    }
    if (e->type() == QEvent::WindowActivate && isWindow() && loaded_)
        RunActivationWork(this, [this] { Form_Activate(); });
    return QWidget::event(e);
}

void f_segf::closeEvent(QCloseEvent* e) {
    closing_ = true;
    e->accept();
}
