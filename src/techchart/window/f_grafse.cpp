#include "techchart/window/f_grafse.h"
#include "core/waitpointer.h"

#include "archive/securitycard.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lastquote.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/pictures.h"
#include "core/quotechanges.h"
#include "core/screenfit.h"
#include "core/seams.h"
#include "core/securityparams.h"
#include "core/statement.h"
#include "core/typeddate.h"
#include "core/windowregistry.h"
#include "techchart/draw/chartscale.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/draw/entitydrawing.h"
#include "techchart/window/area.h"
#include "techchart/window/chartneighbours.h"
#include "techchart/window/chartperiods.h"
#include "techchart/window/papercanvas.h"
#include "techchart/window/swatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList IndicatorNames{QStringLiteral("RSI"),           QStringLiteral("ROC"),
                                 QStringLiteral("MACD"),          QStringLiteral("Pista Ciclica"),
                                 QStringLiteral("Stocastico"),    QStringLiteral("OBV"),
                                 QStringLiteral("Volatilit\u00e0 Storica")};

// The strips are as tall as the chart leaves them, so their controls are small.
constexpr int StripControlHeight = 19;

QCheckBox* switchBox(const QString& name, const QString& caption, const QString& tip, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setFixedHeight(StripControlHeight);
    return box;
}

QLabel* stripLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(StripControlHeight);
    return label;
}

// The line the picture shows when a date box holds no date: which box, what it holds and what a
// date looks like. Empty when both boxes read as dates.
QString UnreadableDatesLine(const QString& from, const QString& to) {
    QStringList wrong;
    for (const auto& [name, text] : {std::pair{QStringLiteral("Dal"), from}, std::pair{QStringLiteral("Al"), to}})
        if (!TechChart::ChartDate(text).isValid())
            wrong << QStringLiteral("\"%1\" (%2)").arg(name, text.trimmed().isEmpty() ? QStringLiteral("vuota") : text.trimmed());
    if (wrong.isEmpty())
        return {};
    const QString head = wrong.size() == 1 ? QStringLiteral("La data %1 non è valida") : QStringLiteral("Le date %1 non sono valide");
    return head.arg(wrong.join(QStringLiteral(" e "))) + QStringLiteral(": scrivere ") + QLatin1String(TypedDateExpected) +
           QLatin1Char('.');
}

} // namespace

f_grafse::f_grafse(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QString::fromLatin1(Names::AdvancedChart));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    Picture4 = new QWidget(this);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    area = new ChartArea(this);

    // Top strip: the period and the selectors.
    auto* top = new QHBoxLayout(Picture1);
    top->setContentsMargins(4, 0, 4, 1);
    top->setSpacing(4);
    const auto dateBox = [this](const QString& name, const QString& tip) {
        auto* box = new QLineEdit(Picture1);
        box->setObjectName(name);
        box->setToolTip(tip);
        box->setFixedSize(76, StripControlHeight);
        box->installEventFilter(this);
        return box;
    };
    t_data1 = dateBox(QStringLiteral("t_data1"),
                      QStringLiteral("Data di Inizio per il Grafico del Titolo (Doppio Click per Aprire il Calendario)"));
    t_data2 = dateBox(QStringLiteral("t_data2"),
                      QStringLiteral("Data di Fine per il Grafico del Titolo (Doppio Click per Aprire il Calendario)"));
    combo2 = new QComboBox(Picture1);
    combo2->setObjectName(QStringLiteral("combo2"));
    combo2->setToolTip(QStringLiteral("Impostazione dell'intervallo per il Grafico a ritroso dalla Data di Fine"));
    const std::pair<const char*, const char*> shifts[] = {
        {"go-previous", "Sposta la visualizzazione di mezzo grafico indietro"},
        {"go-next", "Sposta la visualizzazione di mezzo grafico avanti"}};
    for (int i = 0; i < 2; ++i) {
        Shift[i] = new QToolButton(Picture1);
        Shift[i]->setObjectName(QStringLiteral("Shift%1").arg(i));
        Shift[i]->setToolTip(QString::fromUtf8(shifts[i].second));
        Shift[i]->setIcon(ThemeIcon(shifts[i].first));
        Shift[i]->setAutoRaise(true);
        Shift[i]->setFixedSize(StripControlHeight + 2, StripControlHeight);
    }
    combo3 = new QComboBox(Picture1);
    combo3->setObjectName(QStringLiteral("combo3"));
    combo3->setToolTip(QStringLiteral("Impostazione del Tipo di Rappresentazione"));
    combo1 = new QComboBox(Picture1);
    combo1->setObjectName(QStringLiteral("combo1"));
    combo1->setToolTip(QStringLiteral("Impostazione dell'Indicatore con la sua Media Mobile Smoothing"));
    for (QComboBox* combo : {combo2, combo3, combo1})
        combo->setFixedHeight(StripControlHeight);
    combo1->setMinimumContentsLength(16);
    check7 = switchBox(QStringLiteral("check7"), QStringLiteral("Bollinger Bands"),
                       QStringLiteral("Visualizza le Bande di Bollinger"), Picture1);
    combo4 = new QComboBox(Picture1);
    combo4->setObjectName(QStringLiteral("combo4"));
    combo4->setToolTip(QStringLiteral("Scelta del Modello da applicare al Grafico"));
    combo4->setFixedHeight(StripControlHeight);
    combo4->setMinimumContentsLength(12);
    salvamod = new QToolButton(Picture1);
    salvamod->setObjectName(QStringLiteral("salvamod"));
    salvamod->setToolTip(QStringLiteral("Salva le impostazioni correnti del Grafico in un Modello"));
    salvamod->setIcon(ThemeIcon("document-save"));
    salvamod->setAutoRaise(true);
    salvamod->setFixedSize(StripControlHeight + 2, StripControlHeight);
    top->addWidget(stripLabel(QStringLiteral("Modello:"), Picture1));
    top->addWidget(combo4);
    top->addWidget(salvamod);
    top->addSpacing(12);
    top->addWidget(stripLabel(QStringLiteral("Dal:"), Picture1));
    top->addWidget(t_data1);
    top->addWidget(stripLabel(QStringLiteral("Al:"), Picture1));
    top->addWidget(t_data2);
    top->addWidget(stripLabel(QStringLiteral("<---"), Picture1));
    top->addWidget(combo2);
    top->addWidget(Shift[0]);
    top->addWidget(Shift[1]);
    top->addSpacing(12);
    top->addWidget(stripLabel(QStringLiteral("Grafico:"), Picture1));
    top->addWidget(combo3);
    top->addSpacing(12);
    top->addWidget(stripLabel(QStringLiteral("Indicatore:"), Picture1));
    top->addWidget(combo1);
    top->addSpacing(12);
    top->addWidget(check7);
    top->addStretch(1);

    // Bottom strip: the display switches.
    auto* bottom = new QHBoxLayout(Picture3);
    bottom->setContentsMargins(4, 1, 4, 1);
    bottom->setSpacing(10);
    bottom->addWidget(stripLabel(QStringLiteral("Visualizza:"), Picture3));
    check1 = switchBox(QStringLiteral("check1"), QStringLiteral("Entit\u00e0"),
                       QStringLiteral("Visualizza tutte le Entit\u00e0 Grafiche disegnate"), Picture3);
    check2 = switchBox(QStringLiteral("check2"), QStringLiteral("TS Prim."),
                       QStringLiteral("Visualizza tutti i Segnali del Trading System Primario"), Picture3);
    check3 = switchBox(QStringLiteral("check3"), QStringLiteral("TS Sec."),
                       QStringLiteral("Visualizza tutti i Segnali del Trading System Secondario"), Picture3);
    check4 = switchBox(QStringLiteral("check4"), QStringLiteral("Equity Line"),
                       QStringLiteral("Visualizza la Equity Line del trading System corrente"), Picture3);
    check5 = switchBox(QStringLiteral("check5"), QStringLiteral("SL/TP"),
                       QStringLiteral("Visualizza tutti gli Stop Loss e Take Profit"), Picture3);
    check6 = switchBox(QStringLiteral("check6"), QStringLiteral("PTL"),
                       QStringLiteral("Visualizza tutti i Segnali di Perforazione Trendline"), Picture3);
    for (QCheckBox* box : {check1, check2, check3, check4, check5, check6})
        bottom->addWidget(box);
    bottom->addStretch(1);

    // Left strip: the toolbar, the active colour and the active thickness.
    pict2 = new Swatch(QStringLiteral("pict2"), Picture4);
    pict2->setToolTip(QStringLiteral("Colore Attivo"));
    pict2->background = {255, 0, 0};
    pict1 = new Swatch(QStringLiteral("pict1"), Picture4);
    pict1->setToolTip(QStringLiteral("Spessore Attivo"));
    pict1->showsLine = true;
    for (Swatch* swatch : {pict2, pict1})
        swatch->setFixedSize(35, 15);
    buildToolbar(Picture4);
    area->installEventFilter(this);
    area->setPaperDrawing([this](QPainter& painter) { drawOnPaper(painter); });
    // Moves arrive with no button held too: the read-out and the armed tool follow the pointer.
    area->setMouseTracking(true);

    timer1 = new QTimer(this);
    timer1->setInterval(60000);
    connect(timer1, &QTimer::timeout, this, [this] { timer1_Timer(); });
    // A burst of resizes (a drag of the border) ends in one draw.
    resizeTimer_ = new QTimer(this);
    resizeTimer_->setSingleShot(true);
    resizeTimer_->setInterval(40);
    connect(resizeTimer_, &QTimer::timeout, this, [this] { Redraw(); });

    const std::pair<QCheckBox*, void (f_grafse::*)()> switches[] = {
        {check1, &f_grafse::check1_Click}, {check2, &f_grafse::check2_Click}, {check3, &f_grafse::check3_Click},
        {check4, &f_grafse::check4_Click}, {check5, &f_grafse::check5_Click}, {check6, &f_grafse::check6_Click},
        {check7, &f_grafse::check7_Click}};
    for (const auto& [box, handler] : switches)
        connect(box, &QCheckBox::toggled, this, [this, handler = handler] { (this->*handler)(); });
    connect(combo1, &QComboBox::activated, this, [this] { combo1_Click(); });
    connect(combo2, &QComboBox::activated, this, [this] { combo2_click(); });
    for (int i = 0; i < 2; ++i)
        connect(Shift[i], &QToolButton::clicked, this, [this, i] { Shift_Click(i); });
    connect(combo3, &QComboBox::activated, this, [this] { combo3_Click(); });
    connect(combo4, &QComboBox::activated, this, [this] { combo4_Click(); });
    connect(salvamod, &QToolButton::clicked, this, [this] { salvamod_Click(); });
    FollowSecurityDeletions(this, [this] { followDeletion(); });

    Form_Load();
    // Restored from maximised, the chart takes three quarters of the screen, and never less than
    // its strips need to keep their controls apart.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize share = where ? where->availableGeometry().size() * 3 / 4 : QSize();
    OpenMaximised(this, minimumSizeHint().expandedTo(share));
    if (!WindowLoadRefused(this))
        drawFirstChart();
}

void f_grafse::openOn(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator) {
    const OpenRequest request{name, indicator, MManager::CurrentSecurityRN, MManager::ChosenNodeIndex};
    const QScopedValueRollback<const OpenRequest*> asked(opening_, &request);
    MManager::CurrentSecurityRN = rn;
    MManager::ChosenNodeIndex = 0;
    ExecRegisteredWindow(QLatin1String(Names::AdvancedChart));
}

void f_grafse::refuseLoad(qint32 rn, qint32 node, const QString& reason) {
    Form_Unload();
    // Opened on a security from elsewhere, the chart leaves nothing of it current.
    if (opening_) {
        MManager::CurrentSecurityRN = opening_->securityBefore;
        MManager::ChosenNodeIndex = opening_->nodeBefore;
    }
    RefuseWindowLoad(this, chartNamed(rn, node, opening_ ? opening_->name : QString()), reason);
}

void f_grafse::drawFirstChart() {
    // At the size the window has now; its showing draws again if the window system gives it another.
    layoutStrips();
    (void)sizePicture();
    if (drawChart()) {
        loadFresh_ = true;
        return;
    }
    refuseLoad(DrawnSecurityRN, shownNode_, drawFailure_);
}

QSize f_grafse::minimumSizeHint() const {
    // The toolbar's column at the left; the top and bottom strips beside it, each in one row.
    const int strips = std::max(Picture1->minimumSizeHint().width(), Picture3->minimumSizeHint().width());
    return {TechChart::AreaLeftInset + strips, Picture4->minimumSizeHint().height()};
}

f_grafse::~f_grafse() { MManager::AdvancedChartWindowOpen = 0; }

void f_grafse::Form_Load() {
    // One wait for another copy's lock for the whole load: a chart whose security cannot be read
    // does not open, rather than stand under a caption the file may not hold.
    const LockRefusalScope load;
    // The security as the load begins: the wait's turned events may make another one current.
    const qint32 rn = MManager::CurrentSecurityRN;
    const ChartNode node = chosenNode();
    CrossHairShown = 0;
    ChartPalette = TechChart::PaletteOfKind(1);
    area->setBackground(ChartPalette.Background);
    MManager::AdvancedChartWindowOpen = 1;
    frame.ChartReady = 0;
    area->setToolTip(QString());

    const QDate today = Seams::clock().today();
    t_data1->setText(today.addMonths(-6).toString(DayMonthYearFormat));
    t_data2->setText(today.toString(DayMonthYearFormat));

    combo2->addItems(TechChart::PeriodNames());
    combo2->setCurrentIndex(5);
    combo2_click();

    combo3->addItems({QStringLiteral("Candlestick"), QStringLiteral("Lineare"), QStringLiteral("Barre")});
    combo3->setCurrentIndex(0);
    combo3_Click();

    check1->setChecked(true);
    check6->setChecked(true);
    check5->setChecked(true);
    check3->setChecked(false);
    check7->setChecked(false);

    fillTemplateList();

    combo1->addItems(IndicatorNames);
    const Result params = LoadSecurityParams();
    if (load.refused() || !params) {
        refuseLoad(rn, node.index, params ? QString() : params.error());
        return;
    }
    MManager::CurrentSecurityRN = rn;
    MManager::ChosenNodeIndex = node.index;
    MManager::ChosenNodeReading = node.reading;
    setCaption();
    selectPreferredIndicator();
    if (opening_ && opening_->indicator)
        if (const int chosen = chosenIndicator(opening_->indicator); chosen >= 0)
            combo1->setCurrentIndex(chosen);
    combo1_Click();
    DrawnSecurityRN = rn;
    takeNode(node);
}

int f_grafse::chosenIndicator(const ChartIndicatorChoice& choice) const {
    const int index = choice ? choice(MManager::SecurityParams) : -1;
    return index >= 0 && index < combo1->count() ? index : -1;
}

void f_grafse::selectPreferredIndicator() {
    combo1->setCurrentIndex(static_cast<int>(IndicatorNames.indexOf(MManager::SecurityParams.PreferenzaTS)));
}

void f_grafse::setCaption() {
    // A security named again ends the picture of a deleted one.
    SecurityGone = false;
    captionSecurity_ = MManager::SecurityParams.Nome + QStringLiteral("  [") +
                       MManager::SecurityParams.Paniere + QLatin1Char(']');
    shownName_ = MManager::SecurityParams.Nome.simplified();
    shownListing_ = ReadArchiveSecurity(DataDatabase(), MManager::CurrentSecurityRN);
    setWindowTitle(QStringLiteral("Analisi Tecnica Avanzata del Titolo  ") + captionSecurity_);
}

void f_grafse::showSecurityGone() {
    if (MManager::CurrentSecurityRN == DrawnSecurityRN)
        MManager::CurrentSecurityRN = 0;
    DrawnSecurityRN = 0;
    SecurityGone = true;
    // Nothing of the deleted security's chart stays to act on or to print: no tool in the making,
    // no chart for the switches; the picture shows the line alone until another security is shown.
    ClearVarGraph();
    CrossHairShown = 0;
    frame.ChartReady = 0;
    setWindowTitle(QStringLiteral("Analisi Tecnica Avanzata del Titolo  ") + captionSecurity_ +
                   QStringLiteral("  (Titolo eliminato)"));
    EmptyPeriodLine = QStringLiteral("Il Titolo ") + captionSecurity_.simplified() +
                      QStringLiteral(" è stato eliminato: scegliere un altro Titolo.");
    Redraw();
}

void f_grafse::securityFoundGone() {
    showSecurityGone();
    AnnounceChangeFound(this, true);
}

void f_grafse::followDeletion() {
    if (DrawnSecurityRN == 0 && !SecurityGone)
        return;
    // The name of a security shown as gone stays until another is shown.
    const QString gone = shownName_.isEmpty() ? QStringLiteral("il Titolo del grafico") : shownName_;
    PlaceTaken place;
    {
        const LockRefusalScope step; // one wait for the check and the walk's read
        if (!SecurityGone && !SecurityIsDeleted(DrawnSecurityRN)) {
            // Its own is stored (or the check was refused: the next one tells). Its node is looked
            // for in the tree built again, where the deleted ones' nodes no longer stand before it.
            if (shownNode_ != 0 && !step.refused() && walkedTree())
                (void)nodeInTree(DrawnSecurityRN);
            return;
        }
        place = securityInPlace();
        if (step.refused())
            place.read = Result::failure(LockRefusalText());
    }
    // Gone first: the move draws for the security it shows, and a refused move comes back to this.
    if (!SecurityGone)
        showSecurityGone();
    const bool moved =
        place.read && place.rn != 0 &&
        showSecurity(place.rn, nodeNow(place.node),
                     chartOf(place.rn, place.node, QStringLiteral("il grafico di un altro Titolo")),
                     [this] { choosePreferredIndicator(); });
    tellDeletionFollowed(gone, place, moved);
}

void f_grafse::tellDeletionFollowed(const QString& gone, const PlaceTaken& place, bool moved) {
    QString text;
    if (moved)
        text = SecurityGoneText(gone, shownName_);
    else if (!place.read)
        text = QStringLiteral("%1 non è più nell'archivio. %2: non è stato possibile leggere il Titolo da mostrare "
                              "al suo posto.")
                   .arg(gone, place.read.error());
    else if (place.rn == 0)
        text = place.group ? GroupGoneText(gone) : SecurityGoneText(gone, QString());
    if (!text.isEmpty() && !TellInDeletionAccount(QStringLiteral("Analisi Tecnica Avanzata"), text))
        ShowError(text);
}

Result f_grafse::walkedTree() {
    QString refusal;
    if (MManager::ChooserLoaded || LoadSecurityChooser(&refusal))
        return Result::success();
    DiscardSecurityChooser(); // a tree read in part would walk the wrong securities
    return Result::failure(refusal);
}

f_grafse::PlaceTaken f_grafse::securityInPlace() {
    // Walked in the chooser's tree: the group it was picked in, as the tree read it then, gives the
    // place; the arrows go on from there in the rebuilt tree.
    if (shownNode_ != 0 && !shownGroup_.name.isEmpty()) {
        if (const Result tree = walkedTree(); !tree)
            return {tree};
        const auto at = placeAfterGone(true, {});
        return {Result::success(), at ? at->rn : 0, at ? at->index : 0, true};
    }
    const ArchiveStep found = ArchiveSecurityInPlace(DataDatabase(), shownListing_);
    return {found.result, found.rn};
}

std::optional<TechChart::TreeStep> f_grafse::placeAfterGone(bool forward, const QList<qint32>& passed) const {
    return TechChart::TreeNeighbourOfGone(shownTree_, shownNode_, ChooserNodes(), shownGroup_,
                                          MManager::ActivePortfolioRN, forward, passed);
}

QString f_grafse::GroupGoneText(const QString& gone) {
    return RecordGoneText(gone, QStringLiteral("il suo raggruppamento non ha altri titoli da mostrare"));
}

f_grafse::ChartNode f_grafse::chosenNode() {
    return {MManager::ChosenNodeIndex, MManager::ChosenNodeReading};
}

f_grafse::ChartNode f_grafse::nodeNow(qint32 index) {
    return {index, ChooserTreeReading()};
}

f_grafse::TakenNode f_grafse::nodeTaken(const ChartNode& node) const {
    if (node.index != 0 && node.index == shownNode_ && node.reading == shownReading_)
        return {shownNode_, shownGroup_, shownReading_, shownTree_};
    // A pick is a node of the tree it was made in: the chooser may have read its tree again since (a
    // change met as it was shown), where that number is another node. A reading no longer known is
    // taken as the tree stands.
    QList<ChooserNode> tree = ChooserNodesOf(node.reading);
    quint64 reading = node.reading;
    if (tree.isEmpty()) {
        tree = ChooserNodes();
        reading = ChooserTreeReading();
    }
    return {node.index, TechChart::TreeGroupOf(tree, node.index, MManager::ActivePortfolioRN), reading, tree};
}

void f_grafse::keepNode(const TakenNode& node) {
    shownNode_ = node.index;
    shownGroup_ = node.group;
    shownReading_ = node.reading;
    shownTree_ = node.tree;
    if (MManager::ChosenNodeIndex == node.index)
        MManager::ChosenNodeReading = node.reading;
}

qint32 f_grafse::nodeInTree(qint32 rn) {
    // A node of this reading that lists another security (one made current elsewhere keeps the
    // chooser's index) is no place to step from: `rn` is looked for in its group.
    if (shownNode_ == 0 ||
        (shownReading_ == ChooserTreeReading() && TechChart::TreeNodeLists(ChooserNodes(), shownNode_, rn)))
        return shownNode_;
    const auto at = TechChart::TreeNodeOf(ChooserNodes(), rn, shownNode_, shownGroup_, MManager::ActivePortfolioRN);
    if (!at)
        return 0;
    if (MManager::ChosenNodeIndex == shownNode_ && MManager::ChosenNodeReading == shownReading_)
        MManager::ChosenNodeIndex = at->index;
    keepNode({at->index, shownGroup_, ChooserTreeReading(), ChooserNodes()});
    return at->index;
}

void f_grafse::layoutStrips() {
    const int w = width(), h = height();
    Picture4->setGeometry(0, 0, TechChart::AreaLeftInset - 1, h);
    Picture1->setGeometry(TechChart::AreaLeftInset, 0, std::max(0, w - TechChart::AreaLeftInset),
                          TechChart::AreaTopInset);
    Picture3->setGeometry(TechChart::AreaLeftInset, h - TechChart::BottomStripHeight,
                          std::max(0, w - TechChart::AreaLeftInset), TechChart::BottomStripHeight);
}

void f_grafse::Form_Resize() {
    layoutStrips();
    // A minimised window keeps its layout and its chart until it is restored.
    if (isMinimized())
        return;
    if (sizePicture())
        resizeTimer_->start();
}

bool f_grafse::drawnAtItsSize() const {
    return chartShown_ && !pictureStale_ && !resizeTimer_->isActive();
}

bool f_grafse::sizePicture() {
    if (!TechChart::ResizeGeometry(geometry, width(), height()))
        return false;
    area->setGeometry(TechChart::AreaLeftInset, TechChart::AreaTopInset, static_cast<int>(geometry.AreaWidth),
                      static_cast<int>(geometry.AreaHeight));
    area->resizeImage(static_cast<int>(geometry.AreaWidth), static_cast<int>(geometry.AreaHeight));
    // The picture is empty until the draw for its new size.
    pictureStale_ = true;
    shown_.drawn = false;
    return true;
}

void f_grafse::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void f_grafse::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = isMinimized();
    if (wasMinimized_ && !minimized)
        Form_Resize();
    wasMinimized_ = minimized;
}

bool f_grafse::event(QEvent* e) {
    // Inside a long operation the activation would read and draw what the operation is changing
    // (a deletion's picked security): it waits for the operation's end.
    if (e->type() == QEvent::WindowActivate)
        RunActivationWork(this, [this] { Form_Activate(); });
    const bool handled = QWidget::event(e);
    // On a screen of another density the picture is made again at its pixels.
    if (e->type() == QEvent::ScreenChangeInternal && area && area->scale() != area->devicePixelRatioF())
        Form_Resize();
    return handled;
}

bool f_grafse::keepOwnSecurity() {
    // One wait; a read refused tells nothing about either security, so nothing changes for it.
    const LockRefusalScope check;
    // Another stored security current is the one the chart goes on to show (a move draws it, the
    // activation shows a pick made elsewhere): what became of its own no longer concerns it.
    const qint32 shown = MManager::CurrentSecurityRN;
    const bool leaving = shown != 0 && shown != DrawnSecurityRN && SecurityIsStored(shown);
    // The chart's own security deleted (elsewhere, or by another copy of the program): the chart
    // says so and acts for it no more.
    if (DrawnSecurityRN != 0 && !leaving) {
        if (SecurityIsDeleted(DrawnSecurityRN))
            securityFoundGone();
        readRefused_ = check.refused();
    }
    if (check.refused())
        return false;
    // A chooser cancelled elsewhere leaves no security, a deletion can leave one that is gone (made
    // current by a window since closed): the chart's own is current again, or none when its own is
    // gone too, so nothing is drawn or opened for them under its caption.
    const qint32 current = MManager::CurrentSecurityRN;
    if (current == DrawnSecurityRN || (current == 0 && DrawnSecurityRN == 0))
        return true;
    const bool stored = current != 0 && SecurityIsStored(current);
    if (!check.refused() && !stored) {
        MManager::CurrentSecurityRN = DrawnSecurityRN;
        // Refused, the chart's own parameters are those still in force: nothing to undo.
        if (DrawnSecurityRN != 0)
            (void)LoadSecurityParams();
    }
    if (check.refused())
        readRefused_ = true;
    return !check.refused();
}

void f_grafse::Form_Activate() {
    // Until its first chart the window has nothing to bring up to date: that draw reads it all.
    if (!chartShown_)
        return;
    const qint32 picked = MManager::CurrentSecurityRN;
    // As it first becomes active, the load has just read it all, unless a security was picked
    // elsewhere since.
    if (std::exchange(loadFresh_, false) && picked == DrawnSecurityRN && MManager::ChosenNodeIndex == shownNode_)
        return;
    // After a refused read (the activation comes as its message closes) a read of its own would only
    // wait again for the same lock: it reads without waiting, silent when refused again, and catches
    // up once the file is free (a pick cancelled elsewhere is no pick). A security picked elsewhere
    // meanwhile is read as always.
    const bool sameRead = readRefused_ && (picked == DrawnSecurityRN || picked == 0) &&
                          MManager::ChosenNodeIndex == shownNode_;
    const int busyMs = LockWaitTime(DataDatabase());
    if (sameRead)
        SetLockWaitTime(DataDatabase(), 0);
    const auto waitAgain = qScopeGuard([sameRead, busyMs] {
        if (sameRead)
            SetLockWaitTime(DataDatabase(), busyMs);
    });
    const QString target =
        chartOf(picked, MManager::ChosenNodeIndex, QStringLiteral("il grafico del Titolo scelto"));
    if (!keepOwnSecurity()) {
        // Refused by another copy's lock: a security picked elsewhere is not shown.
        if (picked != 0 && picked != DrawnSecurityRN)
            refuseMove(target);
        return;
    }
    // With no security current, the chart of a deleted one goes on saying so.
    if (SecurityGone && MManager::CurrentSecurityRN == 0)
        return;
    // Another window picked a security while the chart was open: show that one, so whatever is
    // set on the chart from now on belongs to the security it shows.
    const qint32 current = MManager::CurrentSecurityRN;
    if (current != 0 && current != DrawnSecurityRN) {
        (void)showSecurity(current, chosenNode(), target, [this] { selectPreferredIndicator(); });
        return;
    }
    // Its own security picked again, maybe at another node of the chooser; its parameters as
    // stored now; refused, it keeps those it has.
    takeNode(chosenNode());
    const LockRefusalScope read;
    const Result params = LoadSecurityParams();
    readRefused_ = read.refused();
    if (!read.refused() && params)
        setCaption();
    else if (IsSecurityNotStored(params))
        securityFoundGone();
}

void f_grafse::openOnSecurity(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator) {
    (void)showSecurity(rn, {}, chartNamed(rn, 0, name), [this, indicator] {
        if (const int chosen = chosenIndicator(indicator); chosen >= 0)
            chooseIndicator(chosen);
    });
}

void f_grafse::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void f_grafse::Form_Unload() {
    timer1->stop();
    MManager::AdvancedChartWindowOpen = 0;
}

void f_grafse::timer1_Timer() { Redraw(); }

void f_grafse::Redraw() {
    // A chart whose first draw was refused is on its way out: a timer that still fires draws nothing.
    if (WindowLoadRefused(this))
        return;
    if (!drawChart())
        tellRedrawRefused();
}

void f_grafse::redrawFromDates(const QString& from, const QString& to) {
    if (drawChart())
        return;
    t_data1->setText(from);
    t_data2->setText(to);
    tellRedrawRefused();
}

void f_grafse::tellRedrawRefused() {
    if (WindowLoadRefused(this))
        return; // said once already
    if (!chartShown_) {
        // The first chart could not be read: the window does not stay open empty.
        resizeTimer_->stop();
        refuseLoad(DrawnSecurityRN, shownNode_, drawFailure_);
        (void)RefuseOpening(this);
        return;
    }
    // The automatic redraw may come again meanwhile: one message at a time.
    if (tellingRefusal_)
        return;
    tellingRefusal_ = true;
    const QString chart = chartOf(DrawnSecurityRN, shownNode_, QStringLiteral("il grafico"));
    ShowError(ChartUnread ? unreadReason() +
                                QStringLiteral(": non è stato possibile leggere %1, che la finestra non mostra: "
                                               "rigenerarlo al termine del suo lavoro.")
                                    .arg(chart)
                          : RereadRefusedText(chart, drawFailure_));
    tellingRefusal_ = false;
}

QString f_grafse::unreadReason() const {
    return drawFailure_.isEmpty() ? LockRefusalText() : drawFailure_;
}

bool f_grafse::drawChart() {
    resizeTimer_->stop();
    drawFailure_.clear();
    // What the window shows now and what its last draw left, put back whole when a read is refused.
    const QImage picture = area->image();
    const TechChart::ChartFrame frameBefore = frame;
    const TechChart::ChartGeometry geometryBefore = geometry;
    const ShownDraw shownBefore = shown_;
    const QString lineBefore = EmptyPeriodLine;
    const qint32 drawnBefore = DrawnSecurityRN;
    const TechChart::Rgb colourBefore = area->foreColour();
    const int widthBefore = area->penWidth();
    {
        const LockRefusalScope draw;
        area->clear();
        shown_.drawn = false;
        DrawGraph();
        readRefused_ = draw.refused();
        if (!draw.refused() && drawFailure_.isEmpty()) {
            chartShown_ = true;
            pictureStale_ = false;
            ChartUnread = false;
            drawnSettings_ = settings();
            return true;
        }
    }
    // The switch or list the user changed for this draw shows again what the picture shows.
    if (chartShown_)
        putBack(drawnSettings_);
    frame = frameBefore;
    geometry = geometryBefore;
    shown_ = shownBefore;
    DrawnSecurityRN = drawnBefore;
    area->setForeColour(colourBefore);
    area->setPenWidth(widthBefore);
    if (!pictureStale_) {
        area->restoreImage(picture);
        EmptyPeriodLine = lineBefore;
    } else {
        // Cleared for its new size, the picture has nothing to show again: it says so, and its
        // tools wait for a chart.
        ChartUnread = true;
        ClearVarGraph();
        CrossHairShown = 0;
        area->clear();
        shown_.drawn = false;
        showEmptyLine(QStringLiteral("Il grafico non è stato letto: ") + unreadReason() + QLatin1Char('.'));
    }
    area->present();
    return false;
}

f_grafse::ChartSettings f_grafse::settings() const {
    ChartSettings now;
    const QCheckBox* const boxes[] = {check1, check2, check3, check4, check5, check6, check7};
    for (std::size_t i = 0; i < now.switches.size(); ++i)
        now.switches[i] = boxes[i]->isChecked();
    now.indicator = combo1->currentIndex();
    now.period = combo2->currentIndex();
    now.style = combo3->currentIndex();
    now.chartTemplate = combo4->currentText();
    now.chartType = ChartType;
    now.palette = ChartPalette;
    now.background = area->background();
    now.backgroundFace = butbarFace[31];
    return now;
}

void f_grafse::putBack(const ChartSettings& was) {
    QCheckBox* const boxes[] = {check1, check2, check3, check4, check5, check6, check7};
    for (std::size_t i = 0; i < was.switches.size(); ++i) {
        // Put back, not clicked: no draw for it.
        const QSignalBlocker quiet(boxes[i]);
        boxes[i]->setChecked(was.switches[i]);
    }
    combo1->setCurrentIndex(was.indicator);
    combo2->setCurrentIndex(was.period);
    combo3->setCurrentIndex(was.style);
    combo4->setCurrentIndex(std::max(0, combo4->findText(was.chartTemplate)));
    ChartType = was.chartType;
    ChartPalette = was.palette;
    area->setBackground(was.background);
    setButtonFace(31, was.backgroundFace);
}

void f_grafse::drawOnPaper(QPainter& painter) {
    PaperCanvas canvas(painter, area->size(), area->background(), area->textFont());
    canvas.clear();
    if (!shown_.drawn)
        return;
    // Copies of the frame and the geometry, so the window keeps what its own draw left (the scroll,
    // the scales, the margins its mouse rules use).
    TechChart::ChartFrame paperFrame = frame;
    TechChart::ChartGeometry paperGeometry = geometry;
    TechChart::DrawRequest request = shown_.request;
    request.security = &shown_.security;
    const TechChart::EntityChart entities{paperFrame, paperGeometry, request.securityRN, shown_.chartType};
    (void)TechChart::DrawChart(paperFrame, paperGeometry, ChartPalette, request, canvas, [&] {
        TechChart::RenderEntities(entities, canvas, shown_.breakMarks, nullptr);
    });
    if (!EmptyPeriodLine.isEmpty()) {
        canvas.setForeColour(EmptyPeriodColour);
        canvas.text(emptyPeriodX(), float(area->height() / 2), EmptyPeriodLine);
    }
}

void f_grafse::DrawGraph() {
    keepOwnSecurity();
    const SecurityParamsRecord& security = MManager::SecurityParams;
    butbar[25]->setVisible(security.FlagTrading == 0);
    butbar[28]->setVisible(security.FlagTrading != 0);
    pict1->lineColour = pict2->background;
    pict1->update();
    if (SecurityGone || MManager::CurrentSecurityRN == 0) {
        if (SecurityGone) {
            area->clear();
            showEmptyLine(EmptyPeriodLine);
            area->present();
        }
        return;
    }

    const WaitPointer busy(Qt::BusyCursor);
    ++drawCount_;
    TechChart::DrawRequest request;
    request.securityRN = MManager::CurrentSecurityRN;
    request.security = &security;
    request.mainCaption = MManager::MainCaption;
    request.cumulativeEquity = MManager::CumulativeEquityFlag != 0;
    TechChart::ChartSwitches& s = request.switches;
    s.DateFrom = t_data1->text();
    s.DateTo = t_data2->text();
    s.Indicator = combo1->currentIndex();
    s.ChartStyle = combo3->currentIndex();
    s.Entities = check1->isChecked();
    s.PrimarySystem = check2->isChecked();
    s.SecondarySystem = check3->isChecked();
    s.Equity = check4->isChecked();
    s.Levels = check5->isChecked();
    s.Bollinger = check7->isChecked();
    request.activeColour = pict2->background;
    request.activeWidth = pict1->lineWidth;
    const TechChart::DrawEnd end = TechChart::DrawChart(frame, geometry, ChartPalette, request, *area,
                                                        [this] { RenderEntities(); }, &drawFailure_);
    shown_.drawn = true;
    shown_.request = request;
    shown_.security = security;
    shown_.breakMarks = check6->isChecked();
    shown_.chartType = ChartType;
    DrawnSecurityRN = MManager::CurrentSecurityRN;
    EmptyPeriodLine.clear();
    if (end == TechChart::DrawEnd::Empty) {
        if (const QString line = UnreadableDatesLine(s.DateFrom, s.DateTo); !line.isEmpty())
            showEmptyLine(line);
        else
            showEmptyPeriod(TechChart::ChartDate(s.DateFrom), TechChart::ChartDate(s.DateTo));
    }
    area->present();
}

void f_grafse::showEmptyPeriod(const QDate& from, const QDate& to) {
    // Only a readable period without quotes is told; a failing query stays a blank picture.
    if (!from.isValid() || !to.isValid() || HasQuoteBetween(DataDatabase(), MManager::CurrentSecurityRN, from, to))
        return;
    showEmptyLine(NoQuoteInPeriodText(MManager::SecurityParams.Nome.trimmed(),
                                      LastQuoteDate(DataDatabase(), MManager::CurrentSecurityRN)));
}

void f_grafse::showEmptyLine(const QString& line) {
    EmptyPeriodLine = line;
    area->setForeColour(EmptyPeriodColour);
    area->text(emptyPeriodX(), float(area->height() / 2), EmptyPeriodLine);
}

float f_grafse::emptyPeriodX() const {
    const int width = QFontMetrics(area->font()).horizontalAdvance(EmptyPeriodLine);
    return float(std::max(4, (area->width() - width) / 2));
}

void f_grafse::RenderEntities() {
    TechChart::RenderEntities(entityChart(), *area, check6->isChecked(), [this] { ClearVarGraph(); });
}

TechChart::EntityChart f_grafse::entityChart() const {
    return {frame, geometry, MManager::CurrentSecurityRN, ChartType};
}

Result f_grafse::StoreEntity(const QString& code, float x1, float y1, float x2, float y2, float x3, float y3,
                             const QString& text, qint32 colour, qint32 width) {
    return TechChart::StoreEntity(entityChart(), code, {x1, y1, x2, y2, x3, y3}, text, colour, width)
        .value_or(Result::success());
}

void f_grafse::DeleteEntityAt(float x, float y) { (void)TechChart::DeleteEntityAt(entityChart(), x, y); }

void f_grafse::ToggleTrendlineAlarm(float x, float y) { (void)TechChart::ToggleTrendlineAlarm(entityChart(), x, y); }

void f_grafse::MoveEntityPoint(float x1, float y1, float x2, float y2) {
    (void)TechChart::MoveEntityPoint(entityChart(), x1, y1, x2, y2);
}

void f_grafse::RestyleEntityAt(float x, float y, qint32 colour, qint32 thickness) {
    (void)TechChart::RestyleEntityAt(entityChart(), x, y, colour, thickness);
}

void f_grafse::ClearVarGraph() {
    PointX1 = PointY1 = PointX2 = PointY2 = PointX3 = 0;
    PointY3 = 0;
    DrawingToolMode = 0;
    LastCursorX = 20000;
    LastCursorY = 20000;
    area->setToolTip(QString());
}

bool f_grafse::switchClicked(const char* tipId) {
    if (frame.ChartReady == 0)
        return false;
    if (ShowCommandTip(3, QLatin1String(tipId)) != -1)
        return false;
    Redraw();
    return true;
}

void f_grafse::check1_Click() { switchClicked("06.03.04.00"); }
void f_grafse::check2_Click() { switchClicked("06.03.07.00"); }
void f_grafse::check3_Click() { switchClicked("06.03.08.00"); }
void f_grafse::check4_Click() { switchClicked("06.03.09.00"); }
void f_grafse::check5_Click() { switchClicked("06.03.06.00"); }
void f_grafse::check6_Click() { switchClicked("06.03.05.00"); }
void f_grafse::check7_Click() { switchClicked("06.03.25.00"); }
void f_grafse::combo1_Click() { switchClicked("06.03.03.00"); }

void f_grafse::combo3_Click() { (void)chartTypeClicked(); }

bool f_grafse::chartTypeClicked() {
    // New entities are stored for the chart type shown, even before the first chart.
    ChartType = static_cast<qint16>(combo3->currentIndex());
    return switchClicked("06.03.02.00");
}

bool f_grafse::eventFilter(QObject* watched, QEvent* e) {
    // A press begun before a long operation ends in it without a tool's click, a step or a tip;
    // only a left drag's cross-hair goes with it.
    if (EndsPressBegunBefore(e)) {
        if (watched != area)
            return false;
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            eraseCrossHair();
        return true;
    }
    if (watched == area && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                            e->type() == QEvent::MouseMove)) {
        // A picture that could not be read takes no tool.
        if (ChartUnread)
            return true;
        // A click finds a deletion of the chart's security that it was not told of before a tool
        // acts for it; the picture of a deleted security reads nothing and takes no tool. A check
        // refused by another copy's lock ends the click: a tool keeps the points it had.
        if (e->type() == QEvent::MouseButtonRelease && !SecurityGone && !keepOwnSecurity()) {
            eraseCrossHair();
            tellCheckRefused(QStringLiteral("il clic sul grafico non ha avuto effetto"));
            return true;
        }
        if (SecurityGone)
            return true;
        // Qt's rows grow downward; the chart's y grows upward from the bottom edge.
        const auto* mouse = static_cast<QMouseEvent*>(e);
        const int button = mouse->button() == Qt::LeftButton ? 1 : mouse->button() == Qt::RightButton ? 2 : 0;
        const auto x = static_cast<float>(mouse->position().x());
        const auto y = static_cast<float>(area->height() - mouse->position().y());
        if (e->type() == QEvent::MouseMove) {
            const Qt::MouseButtons held = mouse->buttons();
            area_MouseMove((held & Qt::LeftButton ? 1 : 0) | (held & Qt::RightButton ? 2 : 0) |
                               (held & Qt::MiddleButton ? 4 : 0),
                           0, x, y);
        } else if (e->type() == QEvent::MouseButtonPress) {
            area_MouseDown(button, 0, x, y);
        } else {
            area_MouseUp(button, 0, x, y);
        }
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 2; ++i)
            if (cmbtskip[i] == watched) {
                cmbtskip_MouseUp(i, 0, 0, 0, 0);
                return false;
            }
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        for (int i = 0; i < static_cast<int>(butbar.size()); ++i)
            if (butbar[i] == watched) {
                butbar_MouseUp(i, 2);
                return true;
            }
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == t_data1) {
            t_data1_DblClick();
            return true;
        }
        if (watched == t_data2) {
            t_data2_DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void f_grafse::t_data1_DblClick() { openCalendar(19, t_data1); }
void f_grafse::t_data2_DblClick() { openCalendar(20, t_data2); }

void f_grafse::openCalendar(qint16 code, QLineEdit* box) {
    // The picker writes the chosen day into the box; the chart takes it at its next draw.
    MManager::CalendarCallerCode = code;
    MManager::CalendarTarget = QVariant::fromValue<QObject*>(box);
    ExecRegisteredWindow(QLatin1String(Names::DatePicker), this);
}
