// The chart's mouse tools: each left release on the picture is one click of the armed tool; the
// last click draws the entity at once, stores it and arms the tool again. A right release shows
// the bar and value under the pointer.

#include "techchart/window/drawingtools.h"

#include "archive/chooserreturn.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/leveloperator.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/numbertext.h"
#include "core/seams.h"
#include "core/statement.h"
#include "techchart/draw/charttools.h"
#include "techchart/draw/entitydrawing.h"
#include "techchart/window/area.h"
#include "techchart/window/f_grafse.h"
#include "techchart/window/swatch.h"

#include <QCheckBox>

namespace {

using namespace ToolRefusal;
namespace E = EntityType;

// Each row is one tool, in the field order of DrawingTool. A row with two or three clicks needs
// its second prompt, and with three its third too, because area_MouseUp shows them between clicks.
// A rearm of -1 (the text, both total lines and the level) leaves the tool unarmed after its last
// click.
const DrawingTool kTools[] = {
    {1, 1, E::LINE, 2, NoNewLines, "Cliccare il primo punto della Linea",
     "Cliccare il secondo punto della Linea", nullptr, 1, "memorizzare la Linea"},
    {13, 4, E::LORI, 2, NoNewLines, "Cliccare il primo punto della Linea Orizzontale",
     "Cliccare il secondo punto della Linea Orizzontale (Proiezione)", nullptr, 13,
     "memorizzare la Linea Orizzontale"},
    {12, 5, E::LVER, 2, NoNewLines, "Cliccare il primo punto della Linea Verticale",
     "Cliccare il secondo punto della Linea Verticale (Proiezione)", nullptr, 12,
     "memorizzare la Linea Verticale"},
    {6, ToolMode::Text, E::TEXT, 1, NoNewEntities, "Cliccare il punto d'inizio del Testo", nullptr, nullptr,
     -1, "memorizzare il Testo"},
    {7, 7, E::LALM, 3, NoNewLines, "Cliccare il primo punto della Trendline",
     "Cliccare il secondo punto della Trendline", "Cliccare il terzo punto per definire lo sbalzo", 7,
     "memorizzare la Trendline"},
    {4, 8, E::LORT, 1, NoNewLines, "Cliccare il punto della Linea Orizzontale Totale", nullptr, nullptr, -1,
     "memorizzare la Linea Orizzontale Totale"},
    {5, 9, E::LVET, 1, NoNewLines, "Cliccare il punto della Linea Verticale Totale", nullptr, nullptr, -1,
     "memorizzare la Linea Verticale Totale"},
    {27, 10, E::RETT, 2, NoNewEntities, "Cliccare il primo vertice del Rettangolo",
     "Cliccare il secondo vertice del Rettangolo", nullptr, 27, "memorizzare il Rettangolo"},
    {29, 11, E::CIRC, 2, NoNewEntities, "Cliccare il centro del Cerchio",
     "Cliccare un punto sulla circonferenza per definire il raggio del Cerchio", nullptr, 29,
     "memorizzare il Cerchio"},
    {15, 12, E::LPAR, 3, NoNewLines, "Cliccare il primo punto della Linea Parallela Principale",
     "Cliccare il secondo punto della Linea Parallela Principale",
     "Cliccare il punto in cui passa la seconda Linea Parallela", 15, "memorizzare le Linee Parallele"},
    {14, 13, E::LABQ, 1, NoNewEntities, "Cliccare il punto per la Quota del Valore", nullptr, nullptr, 14,
     "memorizzare la Quota del Valore"},
    {16, 14, E::LPSM, 3, NoNewLines, "Cliccare il primo punto della Trendline",
     "Cliccare il secondo punto della Trendline", "Cliccare il terzo punto per definire lo sbalzo", 16,
     "memorizzare la Trendline"},
    {18, 16, E::LATU, 2, NoNewLines, "Cliccare il primo punto della Trendline",
     "Cliccare il secondo punto della Trendline", nullptr, 18, "memorizzare la Trendline"},
    {17, ToolMode::Delete, nullptr, 1, NoDeleting, "Cliccare sul primo punto dell'Entit\u00e0 da eliminare",
     nullptr, nullptr, 17, "cancellare l'Entit\u00e0"},
    {20, ToolMode::Move, nullptr, 2, NoEditing, "Cliccare sul primo punto dell'Entit\u00e0 da modificare",
     "Cliccare la nuova posizione dell'Entit\u00e0 o della sua estremit\u00e0", nullptr, 20,
     "modificare l'Entit\u00e0"},
    {2, ToolMode::Alarm, nullptr, 1, NoDeleting, "Cliccare sul primo punto della Trendline da selezionare",
     nullptr, nullptr, 2, "cambiare l'Allarme della Trendline"},
    {40, ToolMode::Restyle, nullptr, 1, NoEditing,
     "Cliccare sul primo punto dell'Entit\u00e0 a cui cambiare gli attributi grafici", nullptr, nullptr, 40,
     "cambiare l'aspetto dell'Entit\u00e0"},
    {41, ToolMode::Level, nullptr, 1, NoNewLevels,
     "Cliccare in un punto per la lettura del Valore del nuovo SL o TP", nullptr, nullptr, -1,
     "memorizzare il nuovo Stop Loss o Take Profit"},
};

// ClearVarGraph puts every point back to 0, so a stored point counts only when one of its
// coordinates is non-zero. For example, a first click landing exactly at (0, 0) leaves
// PointX1/PointY1 at 0, so the next release is taken as the first point again.
bool Pending(float x, float y) { return x != 0 || y != 0; }

// The entity drawn at once on the picture from its clicked points (C the last click).
void DrawEntity(TechChart::EntityPainter& p, const QString& code, const TechChart::EntityClicks& k,
                const QString& text, qint32 colour, qint32 width) {
    // A code is matched by its Latin-1 text against each kind in turn; a code that matches none
    // draws nothing.
    const auto is = [&code](const char* c) { return code == QLatin1String(c); };
    if (is(E::LINE))
        p.DrawEntitySegment(k.x1, k.y1, k.x2, k.y2, colour, width);
    else if (is(E::LORI))
        p.DrawHorizontalProjection(k.x1, k.y1, k.x2, k.y2, colour, width);
    else if (is(E::LVER))
        p.DrawVerticalProjection(k.x1, k.y1, k.x2, k.y2, colour, width);
    else if (is(E::TEXT))
        p.DrawEntityText(k.x1, k.y1, text, colour, width);
    else if (is(E::LALM))
        p.DrawOverhangBothEnds(k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, colour, width);
    else if (is(E::LORT))
        p.DrawHorizontalTotal(k.x1, k.y1, colour, width);
    else if (is(E::LVET))
        p.DrawVerticalTotal(k.x1, k.y1, colour, width);
    else if (is(E::RETT))
        p.DrawEntityBox(k.x1, k.y1, k.x2, k.y2, colour, width);
    else if (is(E::CIRC))
        p.DrawEntityCircle(k.x1, k.y1, k.x2, k.y2, colour, width);
    else if (is(E::LPAR))
        p.DrawParallelPair(k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, colour, width);
    else if (is(E::LABQ))
        p.DrawValueLabel(k.x1, k.y1, colour, width);
    else if (is(E::LPSM))
        p.DrawOverhangLine(k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, colour, width);
    else if (is(E::LATU))
        p.DrawExtendedTotal(k.x1, k.y1, k.x2, k.y2, colour, width);
}

} // namespace

// The span covers the whole static table, so it stays valid for the program's life.
std::span<const DrawingTool> DrawingTools() { return kTools; }

// This is a linear scan that returns the first row with that button, or null when no tool has it.
const DrawingTool* DrawingToolOfButton(int button) {
    for (const DrawingTool& t : kTools)
        if (t.button == button)
            return &t;
    return nullptr;
}

// ToolMode::None (0) is the mode of no row, so with no tool armed this returns null and a left
// release does nothing more.
const DrawingTool* DrawingToolOfMode(qint16 mode) {
    for (const DrawingTool& t : kTools)
        if (t.mode == mode)
            return &t;
    return nullptr;
}

// The area's current fore colour is packed into the qint32 form that stored entities and restyling
// take.
qint32 f_grafse::activeColour() const { return TechChart::PackedColour(area->foreColour()); }

// Only a left press is noted, and only its height; a press of any other button leaves PressY as it
// was.
void f_grafse::area_MouseDown(int Button, int, float, float Y) {
    if (Button == 1)
        PressY = Y;
}

// Button is 1 for left, 2 for right and 0 otherwise. Y is already measured upward from the bottom
// edge of the picture.
void f_grafse::area_MouseUp(int Button, int, float X, float Y) {
    if (Button == 2) {
        // The tool stays armed; only its prompt gives way to the read-out.
        showAreaTip(TechChart::ReadOutText(entityChart(), X, Y));
        return;
    }
    // Middle and other buttons only end here, leaving the tip and cross-hair untouched.
    if (Button != 1)
        return;
    // The read-out and cross-hair go before the tool is looked up, so a left release clears them
    // even with no tool armed.
    showAreaTip(QString());
    eraseCrossHair();
    const DrawingTool* tool = DrawingToolOfMode(DrawingToolMode);
    if (!tool)
        return;
    // The clicks before the last are kept; a point at exactly (0, 0) counts as none.
    if (tool->clicks >= 2 && !Pending(PointX1, PointY1)) {
        // For a three-click trendline, the first release fills point 1 and shows the second
        // prompt. The second release fills point 2 and shows the third prompt. The third release
        // falls through to the drawing below.
        PointX1 = X;
        PointY1 = Y;
        showAreaTip(QString::fromUtf8(tool->second));
        return;
    }
    // A two-click tool never stops here: its second release, with point 1 filled, is already its
    // last click.
    if (tool->clicks == 3 && !Pending(PointX2, PointY2)) {
        PointX2 = X;
        PointY2 = Y;
        showAreaTip(QString::fromUtf8(tool->third));
        return;
    }
    // The last click: what it stores is drawn on the chart alone, or nothing is when it cannot be.
    erasePreview();
    // The level tool is tested first because its code is null, the same as the editing tools'.
    if (tool->mode == ToolMode::Level)
        levelFromPoint(Y);
    else if (tool->code)
        entityToolClick(X, Y);
    else
        editingToolClick(X, Y);
}

void f_grafse::entityToolClick(float X, float Y) {
    const DrawingTool* tool = DrawingToolOfMode(DrawingToolMode);
    // Unused points are passed as 0. For example, a two-click Line gives {PointX1, PointY1, X, Y,
    // 0, 0}.
    TechChart::EntityClicks k;
    if (tool->clicks == 1)
        k = {X, Y, 0, 0, 0, 0};
    else if (tool->clicks == 2)
        k = {PointX1, PointY1, X, Y, 0, 0};
    else
        k = {PointX1, PointY1, PointX2, PointY2, X, Y};
    const QString code = QLatin1String(tool->code);
    // Only the text tool carries PendingText; every other entity is stored with empty text.
    const QString text = DrawingToolMode == ToolMode::Text ? PendingText : QString();
    const qint32 colour = activeColour(), width = area->penWidth();
    const TechChart::EntityChart chart = entityChart();
    // The picture without the entity, for when it cannot be stored.
    const QImage before = area->image();
    // The entity is painted straight onto the picture and presented before the write, so it stays
    // visible while storeAsked asks about retries.
    TechChart::EntityPainter painter(*area, chart);
    DrawEntity(painter, code, k, text, colour, width);
    area->present();
    const bool stored =
        storeAsked(QString::fromUtf8(tool->action), QStringLiteral("il disegno è tolto dal grafico"), [&] {
            return StoreEntity(code, k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, text, colour, width);
        });
    // The points and the tool mode are cleared whether or not the entity was stored; only the
    // rearm below arms the tool again.
    ClearVarGraph();
    // A security found gone has its picture drawn already.
    if (!stored && SecurityGone)
        return;
    // The stored picture is the one captured before painting, so a refused or failed write leaves
    // no trace of the entity.
    if (!stored) {
        // The picture shows what the file holds; the tool is armed again by the user, when the
        // other copy has ended.
        area->restoreImage(before);
        area->present();
        return;
    }
    // Outside the price pane the entity drawn just now stays as it is, without a redraw.
    if (TechChart::PriceAtHeight(chart, Y))
        Redraw();
    else
        area->present();
    // Rearming goes through the same button click that armed the tool, which shows its first
    // prompt again.
    if (tool->rearm >= 0)
        butbar_Click(tool->rearm);
}

void f_grafse::editingToolClick(float X, float Y) {
    const DrawingTool* tool = DrawingToolOfMode(DrawingToolMode);
    // The point is copied before the write. Move takes the first click as the point to grab and
    // this release as its new position.
    const float x1 = PointX1, y1 = PointY1;
    // The lambda returns success whatever the edit did, so storeAsked can only fail here through a
    // refused lock or a security found gone.
    const auto edit = [&] {
        switch (tool->mode) {
        case ToolMode::Delete:
            DeleteEntityAt(X, Y);
            break;
        case ToolMode::Move:
            MoveEntityPoint(x1, y1, X, Y);
            break;
        case ToolMode::Alarm:
            ToggleTrendlineAlarm(X, Y);
            break;
        case ToolMode::Restyle:
            RestyleEntityAt(X, Y, activeColour(), area->penWidth());
            break;
        default:
            break;
        }
        return Result::success();
    };
    const bool stored =
        storeAsked(QString::fromUtf8(tool->action), QStringLiteral("l'Entit\u00e0 resta come è memorizzata"), edit);
    ClearVarGraph();
    // Given up, nothing changed: the picture still shows the entities as stored.
    if (!stored)
        return;
    Redraw();
    // Every editing row has a rearm button, so it is called without the -1 test.
    butbar_Click(tool->rearm);
}

void f_grafse::levelFromPoint(float Y) {
    // Outside the price pane the tool waits for another click.
    const std::optional<float> price = TechChart::PriceAtHeight(entityChart(), Y);
    // PriceAtHeight yields no price outside the price pane; the points and mode stay, so the tool
    // stays armed.
    if (!price)
        return;
    const QString title = QStringLiteral("Creazione nuovo SL o TP ...");
    // The operator box offers "<" by default; a cancel gives no value.
    const std::optional<QString> typed = Seams::dialogs().inputBox(
        QStringLiteral("Digita il tipo di Segnale (<, <=, >, >=) :"), title, QStringLiteral("<"));
    // A cancel stores nothing, nor does an operator the alarm test would never fire on.
    if (!typed) {
        ClearVarGraph();
        return;
    }
    // LevelOperator yields nothing for text it does not accept, and the refusal is then shown.
    const std::optional<QString> op = LevelOperator(*typed);
    if (!op) {
        ClearVarGraph();
        ShowRefusal(QLatin1String(LevelOperatorRefusal));
        return;
    }
    // The note box starts with the text LevelNoteFor gives for the operator as typed.
    const std::optional<QString> note = Seams::dialogs().inputBox(QStringLiteral("Digita una annotazione al Segnale :"),
                                                                  title, TechChart::LevelNoteFor(*typed));
    // The tool is disarmed before the write and also when the note is cancelled.
    ClearVarGraph();
    if (!note)
        return;
    // The action named to the user is the level row's action, followed in quotes by the operator
    // and the price as SingleText writes it in the current locale.
    const QString level = QStringLiteral("%1 \"%2 %3\"")
                              .arg(QString::fromUtf8(DrawingToolOfMode(ToolMode::Level)->action), *op,
                                   SingleText(*price, QLocale()));
    // The chart is redrawn only when the level was stored; a give-up leaves the picture as it was.
    if (storeAsked(level, QStringLiteral("il livello non è memorizzato"),
                   [&] { return AddLevel(DataDatabase(), MManager::CurrentSecurityRN, *op, *price, *note); }))
        Redraw();
}

bool f_grafse::storeAsked(const QString& action, const QString& otherwise,
                          const std::function<Result()>& write) {
    // Each pass runs the whole write again under a fresh lock scope, until it is stored, fails for
    // another reason or the user declines.
    for (;;) {
        Result written;
        bool refused = false;
        {
            const LockRefusalScope store;
            written = write();
            // refused() is read while the scope still stands; the braces end the scope before any
            // message is shown.
            refused = store.refused();
        }
        if (written && !refused)
            return true;
        // A failure that names the security as gone ends the loop for good. The window switches to
        // its deleted-security picture, which is why entityToolClick returns early when
        // SecurityGone is set.
        if (!refused && GoneOwnerOf(written) == GoneOwner::Security) {
            // Deleted by another copy since the click found it: nothing can be stored for it again.
            ShowError(RecordGoneText(QStringLiteral("il titolo %1").arg(shownName_),
                                     QStringLiteral("non è stato possibile %1").arg(action)));
            securityFoundGone();
            return false;
        }
        QString reason = refused ? LockRefusalText() : written.error();
        // Trailing dots are trimmed so the joined sentence has no doubled stop, for example
        // "Errore." becomes "Errore: non è stato possibile …".
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        const QString told =
            QStringLiteral("%1: non è stato possibile %2 sul grafico di %3").arg(reason, action, shownName_);
        // A failure other than a lock refusal gets one message that also says what happens
        // instead, and is never retried.
        if (!refused) {
            ShowError(told + QStringLiteral("; ") + otherwise + QLatin1Char('.'));
            return false;
        }
        // Once the other copy has ended, the same write may well be stored.
        if (!ConfirmDefaultYes(told + QStringLiteral(".\n\nRiprovare? Con \"No\" ") + otherwise +
                               QLatin1Char('.')))
            return false;
    }
}
