// The chart's toolbar: the column of 42 buttons `butbar` along the left edge, the one click
// handler they share and the commands it runs. The tools it arms are carried out by the mouse
// handlers of drawingtools.cpp.

#include "techchart/window/f_grafse.h"

#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/pictures.h"
#include "core/seams.h"
#include "core/securityparams.h"
#include "core/statement.h"
#include "core/windowregistry.h"
#include "techchart/draw/charttools.h"
#include "techchart/window/area.h"
#include "techchart/window/drawingtools.h"
#include "techchart/window/swatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

struct ButtonRow {
    const char* toolTip;
    qint16 tipLevel; // 0: no command tip
    const char* tipId;
    const char* icon; // nullptr: the button shows a colour or a thickness
};

const char* const kColourTip = "Utilizza questo Colore per le prossime Entit\u00e0 (Tasto destro per modificare)";

// By index.
const ButtonRow kButtons[42] = {
    {"Rigenera il Grafico", 3, "06.03.14.00", "view-refresh"},
    {"Inserisci una Linea", 0, nullptr, "draw-line"},
    {"Seleziona Trendline per Allarme Perforazione", 3, "06.03.18.00", "knotes_alarm"},
    {"Edit Stop Loss e Take Profit", 2, "04.01.01.01", "view-list-details"},
    {"Inserisci una Linea Orizzontale Totale", 0, nullptr, "distribute-vertical-center"},
    {"Inserisci una Linea Verticale Totale", 0, nullptr, "distribute-horizontal-center"},
    {"Inserisci un Testo", 0, nullptr, "draw-text"},
    {"Inserisci una Trendline Allargata da ambo i lati sino al Punto", 0, nullptr, "path-mode-polyline"},
    {"Seleziona un altro Titolo", 3, "06.03.10.00", "document-open"},
    {"Imposta i Parametri del Titolo", 2, "04.01.01.00", "configure"},
    {"Attiva la Rigenerazione Automatica del Grafico", 3, "06.03.15.00", "chronometer-start"},
    {"Disattiva la Rigenerazione Automatica del Grafico", 3, "06.03.15.00", "chronometer-pause"},
    {"Inserisci una Linea Verticale", 0, nullptr, "align-horizontal-center"},
    {"Inserisci una Linea Orizzontale", 0, nullptr, "align-vertical-center"},
    {"Inserisci un Testo con il Valore del punto", 0, nullptr, "measure"},
    {"Inserisci due Linee Parallele", 0, nullptr, "format-line-spacing-normal"},
    {"Inserisci una Trendline Allargata sino al Punto", 3, "06.03.19.00", "draw-arrow-forward"},
    {"Cancella una Entit\u00e0", 3, "06.03.21.00", "draw-eraser"},
    {"Inserisci una Trendline Allargata Totalmente", 0, nullptr, "snap-extension"},
    {"Cancella tutte le Entit\u00e0 del Grafico", 3, "06.03.22.00", "edit-clear-all"},
    {"Modifica l'estensione o la posizione di una Entit\u00e0", 3, "06.03.20.00", "transform-move"},
    {kColourTip, 0, nullptr, nullptr},
    {kColourTip, 0, nullptr, nullptr},
    {"Imposta la visualizzazione ottimizzata da Titoli a Fondi e viceversa", 3, "06.03.12.00", "games-config-theme"},
    {"Edit delle Note sul Trading", 2, "04.01.02.00", "document-edit"},
    {"Attiva la segnalazione per il Trading", 3, "06.03.13.00", "flag"},
    {"Stampa il Grafico", 3, "06.03.16.00", "document-print"},
    {"Inserisci un Rettangolo", 0, nullptr, "draw-rectangle"},
    {"Disattiva la segnalazione per il Trading", 3, "06.03.13.00", "flag-red"},
    {"Inserisci un Cerchio", 0, nullptr, "draw-circle"},
    {"Salva l'Immagine del Grafico su File Bitmap", 3, "06.03.17.00", "document-save-as"},
    {"Imposta lo Sfondo del Grafico", 0, nullptr, nullptr},
    {kColourTip, 0, nullptr, nullptr},
    {kColourTip, 0, nullptr, nullptr},
    {kColourTip, 0, nullptr, nullptr},
    {kColourTip, 0, nullptr, nullptr},
    {"Imposta lo spessore a 2 per le prossime Entit\u00e0", 0, nullptr, nullptr},
    {"Imposta lo spessore a 1 per le prossime Entit\u00e0", 0, nullptr, nullptr},
    {kColourTip, 0, nullptr, nullptr},
    {"Modifica il colore dello Sfondo del Grafico", 0, nullptr, nullptr},
    {"Modifica l'aspetto di una Entit\u00e0 secondo le impostazioni correnti", 3, "06.03.23.00", "format-stroke-color"},
    {"Crea un nuovo Stop Loss o Take Profit da un punto del grafico", 3, "06.03.28.00", "bookmark-new"},
};

// The commands that act on the security shown, besides the drawing tools: the levels, its parameters,
// the deletion of its entities, its trading notes and flag.
constexpr int kOnSecurity[] = {3, 9, 19, 24, 25, 28};

bool ActsOnSecurity(int index) {
    return DrawingToolOfButton(index) || std::ranges::find(kOnSecurity, index) != std::end(kOnSecurity);
}

// The faces of the colour buttons and of the background button when the window opens.
const std::pair<int, TechChart::Rgb> kButtonFaces[] = {
    {21, {255, 0, 0}},   {22, {0, 0, 255}},     {33, {255, 128, 0}}, {32, {0, 192, 0}}, {35, {255, 0, 255}},
    {34, {0, 255, 255}}, {38, {255, 255, 0}},   {39, {0, 0, 0}},     {31, {255, 255, 255}}};

// The column, top to bottom: a pair shares a row, -1 on the right makes the left one wide, a
// row of two -1 is a separator and a row of two -2 the previous/next-security arrows.
const std::pair<int, int> kLayout[] = {
    {8, -1},  {-2, -2}, {-1, -1}, {23, -1}, {-1, -1}, {0, 10},  {9, 24},  {3, 25},  {26, 30}, {-1, -1}, {2, 41},
    {-1, -1}, {16, -1}, {1, 7},   {15, 18}, {4, 5},   {13, 12}, {27, 29}, {14, 6},  {-1, -1}, {20, 40},
    {17, 19}, {-1, -1}, {37, 36}, {21, 22}, {33, 32}, {35, 34}, {38, 39}, {31, -1}, {-1, -1}};
// Buttons that share their place with the one named, shown in turn.
const std::pair<int, int> kSharedPlaces[] = {{11, 10}, {28, 25}};

constexpr int ButtonSide = 20;

QIcon ThicknessIcon(int width) {
    QPixmap face(16, 16);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setPen(QPen(Qt::black, width));
    p.drawLine(2, 8, 13, 8);
    return QIcon(face);
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void f_grafse::buildToolbar(QWidget* strip) {
    for (int i = 0; i < 42; ++i) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QStringLiteral("butbar_%1").arg(i));
        button->setToolTip(QString::fromUtf8(kButtons[i].toolTip));
        button->setAutoRaise(true);
        button->setFixedSize(ButtonSide, ButtonSide);
        button->setIconSize(QSize(16, 16));
        if (kButtons[i].icon)
            button->setIcon(ThemeIcon(kButtons[i].icon));
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, [this, i] { butbar_Click(i); });
        butbar[i] = button;
    }
    for (const auto& [index, colour] : kButtonFaces)
        setButtonFace(index, colour);
    butbar[36]->setIcon(ThicknessIcon(2));
    butbar[37]->setIcon(ThicknessIcon(1));

    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(1, 4, 1, 4);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    int row = 0;
    const std::pair<const char*, const char*> arrows[] = {{"go-up", "Vai al Titolo precedente del Raggruppamento"},
                                                           {"go-down", "Vai al Titolo successivo del Raggruppamento"}};
    for (int i = 0; i < 2; ++i) {
        auto* arrow = new QToolButton(strip);
        arrow->setObjectName(QStringLiteral("cmbtskip_%1").arg(i));
        arrow->setToolTip(QString::fromUtf8(arrows[i].second));
        arrow->setIcon(ThemeIcon(arrows[i].first));
        arrow->setAutoRaise(true);
        arrow->setFixedSize(ButtonSide, ButtonSide);
        arrow->setIconSize(QSize(16, 16));
        // Its release runs the step (the window's event filter), whatever the button.
        arrow->installEventFilter(this);
        cmbtskip[i] = arrow;
    }
    for (const auto& [left, right] : kLayout) {
        if (left == -2) {
            grid->addWidget(cmbtskip[0], row, 0);
            grid->addWidget(cmbtskip[1], row++, 1);
            continue;
        }
        if (left < 0) {
            grid->addWidget(Separator(strip), row++, 0, 1, 2);
            continue;
        }
        if (right < 0) {
            butbar[left]->setFixedWidth(2 * ButtonSide + 1);
            grid->addWidget(butbar[left], row++, 0, 1, 2);
            continue;
        }
        grid->addWidget(butbar[left], row, 0);
        grid->addWidget(butbar[right], row++, 1);
    }
    for (const auto& [index, place] : kSharedPlaces) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(butbar[place]), &r, &c, &rs, &cs);
        grid->addWidget(butbar[index], r, c);
        butbar[index]->hide();
    }
    const auto label = [strip](const QString& text) {
        auto* l = new QLabel(text, strip);
        l->setFixedHeight(15);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Colore:")), row++, 0, 1, 2);
    grid->addWidget(pict2, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(label(QStringLiteral("Spess.:")), row++, 0, 1, 2);
    grid->addWidget(pict1, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->setRowStretch(row, 1);

    // The commands built here; the tool buttons come alive with their table in drawingtools.h.
    const auto redraw = [this] {
        Redraw();
        return true;
    };
    const auto opens = [this](const char* window, bool thenRedraw) {
        return [this, window, thenRedraw] {
            // A window that could not read what it edits changed nothing: no second wait to draw.
            bool refused = false;
            ExecRegisteredWindow(QLatin1String(window), this, &refused);
            if (thenRedraw && !refused)
                Redraw();
            return true;
        };
    };
    const auto registered = [](const char* window) { return WindowRegistry::hasWindow(QLatin1String(window)); };
    setButtonAction(0, redraw);
    setButtonAction(3, opens(Names::StopLossTakeProfitGrid, true), registered(Names::StopLossTakeProfitGrid));
    setButtonAction(8, [this] { return cmdAnotherSecurity(); }, registered(Names::SecurityChooser));
    setButtonAction(9, opens(Names::SecurityParamsEditor, true), registered(Names::SecurityParamsEditor));
    setButtonAction(10, [this] { return cmdAutomaticRedraw(true); });
    setButtonAction(11, [this] { return cmdAutomaticRedraw(false); });
    setButtonAction(19, [this] { return cmdDeleteAllEntities(); });
    setButtonAction(24, opens(Names::TradingNotes, false), registered(Names::TradingNotes));
    setButtonAction(25, [this] { return cmdTradingFlag(true); });
    setButtonAction(28, [this] { return cmdTradingFlag(false); });
    setButtonAction(
        26,
        [] {
            (void)WindowRegistry::runCommand(QLatin1String(Names::AdvancedChartPrint));
            return true;
        },
        WindowRegistry::hasCommand(QLatin1String(Names::AdvancedChartPrint)));
    for (const int colour : {21, 22, 32, 33, 34, 35, 38, 39})
        setButtonAction(colour, [this, colour] {
            makeColourActive(butbarFace[colour]);
            setButtonFace(colour, butbarFace[colour]);
            return true;
        });
    setButtonAction(36, [this] {
        setThickness(2);
        return true;
    });
    setButtonAction(37, [this] {
        setThickness(1);
        return true;
    });
    setButtonAction(31, [this] { return cmdBackground(); });
    setButtonAction(23, [this] { return cmdSchemeSwitch(); });
    setButtonAction(30, [this] { return cmdSaveBitmap(); });
    // A right click edits a colour button's colour; a tool button does not click on it.
    for (QToolButton* button : butbar)
        button->installEventFilter(this);
    for (const DrawingTool& tool : DrawingTools())
        butbar[tool.button]->setEnabled(true);
}

void f_grafse::setButtonAction(int index, ButtonAction action, bool available) {
    butbarAction_[index] = std::move(action);
    butbar[index]->setEnabled(available);
}

void f_grafse::showAreaTip(const QString& text) {
    area->setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else if (area->isVisible()) {
        QToolTip::showText(QCursor::pos(), text, area);
        // The tip stands next to the pointer, where the tool's next point is often clicked: the
        // click must reach the chart under it, not close the tip.
        for (QWidget* tip : QApplication::topLevelWidgets())
            if (tip->inherits("QTipLabel") && tip->windowHandle())
                tip->windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
    }
}

void f_grafse::butbar_Click(int Index) {
    // Any click abandons an entity in the making.
    ClearVarGraph();
    if (Index < 0 || Index >= 42)
        return;
    if (!keepOwnSecurity()) {
        tellCheckRefused(QStringLiteral("il comando non è stato eseguito"));
        return;
    }
    const ButtonRow& row = kButtons[Index];
    if (row.tipLevel != 0 && ShowCommandTip(row.tipLevel, QLatin1String(row.tipId)) != -1)
        return;
    // Nothing is current for a security gone: a window opened for it would show an empty record and
    // drop what is typed there.
    if (SecurityGone && ActsOnSecurity(Index)) {
        ShowError(RecordGoneText(
            shownName_.isEmpty() ? QStringLiteral("il titolo del grafico") : QStringLiteral("il titolo %1").arg(shownName_),
            QStringLiteral("il comando non è stato eseguito")));
        return;
    }
    if (const DrawingTool* tool = DrawingToolOfButton(Index)) {
        QCheckBox* shown = tool->mode == ToolMode::Level ? check5 : check1;
        if (!shown->isChecked()) {
            ShowRefusal(QString::fromUtf8(tool->refusal));
            return;
        }
        if (tool->mode == ToolMode::Text) {
            PendingText.clear();
            // A cancel arms the tool all the same, with no text.
            PendingText = Seams::dialogs()
                              .inputBox(QStringLiteral("Digitare il Testo da inserire:"),
                                        QStringLiteral("Inserimento di Testo"), PendingText)
                              .value_or(QString());
        }
        DrawingToolMode = tool->mode;
        showAreaTip(QString::fromUtf8(tool->prompt));
    } else if (butbarAction_[Index] && !butbarAction_[Index]()) {
        return;
    }
    t_data1->setFocus();
}

bool f_grafse::cmdAnotherSecurity() {
    const qint32 before = MManager::CurrentSecurityRN;
    MManager::ChooserCallerCode = 0;
    const qint32 picked = ShowSecurityChooser(this);
    if (picked == 0) {
        MManager::CurrentSecurityRN = before;
        return true;
    }
    const ChartNode node = chosenNode();
    (void)showSecurity(picked, node, chartOf(picked, node.index, QStringLiteral("il grafico del Titolo scelto")),
                       [this] { choosePreferredIndicator(); });
    return true;
}

bool f_grafse::showSecurity(qint32 rn, const ChartNode& node, const QString& target,
                            const std::function<void()>& choose) {
    // What the move changes, put back whole when one of its reads is refused. The parameters are
    // those the chart was drawn with when they are its security's.
    const qint32 back = DrawnSecurityRN;
    const SecurityParamsRecord params = shown_.drawn && back != 0 && shown_.request.securityRN == back
                                            ? shown_.security
                                            : MManager::SecurityParams;
    const QString title = windowTitle(), caption = captionSecurity_, name = shownName_;
    const std::optional<ArchiveSecurity> listing = shownListing_;
    const bool gone = SecurityGone;
    const int indicator = combo1->currentIndex();
    // The node's group as the tree the node was found in lists it, before anything is read.
    const TakenNode taken = nodeTaken(node);
    bool refused = false;
    drawFailure_.clear();
    {
        // The security's row and its chart are read first, under one wait; the window changes only
        // with what they gave.
        const LockRefusalScope move;
        MManager::CurrentSecurityRN = rn;
        MManager::ChosenNodeIndex = node.index;
        const Result read = LoadSecurityParams();
        if (!read && !move.refused())
            drawFailure_ = read.error();
        if (!move.refused() && read) {
            setCaption();
            if (choose)
                choose();
            (void)drawChart();
        }
        refused = move.refused() || !drawFailure_.isEmpty();
    }
    if (!refused) {
        keepNode(taken);
        return true;
    }
    readRefused_ = true;
    MManager::SecurityParams = params;
    setWindowTitle(title);
    captionSecurity_ = caption;
    shownName_ = name;
    shownListing_ = listing;
    SecurityGone = gone;
    combo1->setCurrentIndex(indicator);
    butbar[25]->setVisible(params.FlagTrading == 0);
    butbar[28]->setVisible(params.FlagTrading != 0);
    refuseMove(target, drawFailure_);
    return false;
}

void f_grafse::refuseMove(const QString& target, const QString& reason) {
    MManager::CurrentSecurityRN = DrawnSecurityRN;
    MManager::ChosenNodeIndex = shownNode_;
    MManager::ChosenNodeReading = shownReading_;
    ShowError(MoveRefusedText(target, reason));
}

void f_grafse::chooseIndicator(int index) {
    combo1->setCurrentIndex(index);
    if (frame.ChartReady != 0)
        (void)ShowCommandTip(3, QStringLiteral("06.03.03.00"));
}

void f_grafse::choosePreferredIndicator() {
    const int preferred =
        combo1->findText(MManager::SecurityParams.PreferenzaTS, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (preferred >= 0)
        chooseIndicator(preferred);
}

QString f_grafse::knownName(qint32 rn, qint32 node) const {
    if (rn == 0)
        return {};
    if (rn == DrawnSecurityRN && !shownName_.isEmpty())
        return shownName_;
    // The chooser's text of a security listed outside its group also gives its basket and kind.
    const QList<ChooserNode>& nodes = ChooserNodes();
    if (node >= 1 && node <= nodes.size() && nodes[node - 1].tag == rn)
        return nodes[node - 1].text.simplified();
    for (const ChooserNode& n : nodes)
        if (n.tag == rn)
            return n.text.simplified();
    return {};
}

QString f_grafse::chartOf(qint32 rn, qint32 node, const QString& otherwise) const {
    const QString name = knownName(rn, node);
    return name.isEmpty() ? otherwise : QStringLiteral("il grafico di %1").arg(name);
}

QString f_grafse::chartNamed(qint32 rn, qint32 node, const QString& name) const {
    return name.isEmpty() ? chartOf(rn, node, QStringLiteral("il grafico del Titolo scelto"))
                          : QStringLiteral("il grafico di %1").arg(name);
}

void f_grafse::tellCheckRefused(const QString& what) {
    ShowError(LockRefusalText() +
              QStringLiteral(": non è stato possibile leggere il Titolo del grafico, e %1. "
                             "Riprovare al termine del suo lavoro.")
                  .arg(what));
}

bool f_grafse::cmdAutomaticRedraw(bool on) {
    butbar[10]->setVisible(!on);
    butbar[11]->setVisible(on);
    if (on)
        timer1->start();
    else
        timer1->stop();
    return true;
}

bool f_grafse::cmdDeleteAllEntities() {
    if (!check1->isChecked()) {
        ShowRefusal(QString::fromUtf8(DrawingToolOfButton(17)->refusal));
        return false;
    }
    if (!ConfirmDefaultNo(
            QStringLiteral("Vuoi eliminare definitivamente tutte le Entit\u00e0 Grafiche dal Grafico corrente ?")))
        return true;
    // Not deleted, the entities stay as the picture shows them.
    if (storeAsked(QStringLiteral("cancellare le Entit\u00e0 Grafiche"),
                   QStringLiteral("le Entit\u00e0 restano memorizzate"), [this] {
                       return TechChart::DeleteChartEntities(DataDatabase(), MManager::CurrentSecurityRN,
                                                             ChartType);
                   }))
        Redraw();
    return true;
}

bool f_grafse::cmdTradingFlag(bool on) {
    // The buttons and the parameters follow only a flag that is stored.
    if (!storeAsked(QStringLiteral("memorizzare la segnalazione per il Trading"),
                    QStringLiteral("la segnalazione resta com'era"), [on] {
                        return TechChart::StoreTradingFlag(DataDatabase(), MManager::CurrentSecurityRN, on);
                    }))
        return true;
    MManager::SecurityParams.FlagTrading = on ? 1 : 0;
    butbar[25]->setVisible(!on);
    butbar[28]->setVisible(on);
    // The chooser lists the securities flagged for trading.
    DiscardSecurityChooser();
    return true;
}
