#pragma once
// The advanced chart of one security: a maximised window of its own, outside the main frame
// (restored, centred on the screen at a share of it), with the picture `area`, the period boxes,
// the indicator and chart-type lists and the display switches. The drawing itself is
// TechChart::DrawChart; this window keeps what a draw leaves, the geometry, the colour scheme and
// the state of the drawing tools.

#include "archive/securitycard.h"
#include "core/advancedchart.h"
#include "core/result.h"
#include "core/securityparams.h"
#include "techchart/draw/chartframe.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/draw/entities.h"
#include "techchart/window/chartneighbours.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace TechChart {
struct CursorShape;
}

class ChartArea;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPainter;
class QTimer;
class QToolButton;
class Swatch;

class f_grafse : public QWidget {
public:
    explicit f_grafse(QWidget* parent = nullptr);
    ~f_grafse() override;

    // The least size at which the toolbar's buttons and the strips' controls stand apart.
    QSize minimumSizeHint() const override;

    // Opens a chart on `rn` (the signals grid): the window reads the security and its chart before
    // it shows, with one wait for another copy's lock, and then shows the indicator `indicator`
    // gives for the parameters read (none, or -1: the security's preferred one). Refused, no window
    // opens, the message names the chart of `name` (empty: as the chart knows it), and the current
    // security and chooser node stay as they were.
    static void openOn(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator);
    // Shows the chart of another security in this open chart (the signals grid): its parameters,
    // its caption, the indicator `indicator` gives for them (none or -1 leaves combo1 as it is;
    // choosing one passes combo1's tip, as the user's choice would) and one draw; a refused read
    // leaves the chart where it was and says so, naming the chart of `name`.
    void openOnSecurity(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator);

    // Clears the picture and draws the chart of CurrentSecurityRN, with one wait for another copy's
    // lock. Refused, the window keeps the picture it showed, with the settings it was drawn with,
    // and says so; a chart that never showed one does not stay open.
    void Redraw();
    // How many draws ran since the window was made.
    int drawCount() const { return drawCount_; }
    // Whether the picture shows a chart drawn for the window's present size, with none to come.
    bool drawnAtItsSize() const;
    void DrawGraph();
    // The drawing tools' state back to none.
    void ClearVarGraph();

    // The graphic entities of the chart shown (the security and chart type of the last draw).
    TechChart::EntityChart entityChart() const;
    // Stores a new entity from its clicked points (see TechChart::StoreEntity): the write's failure,
    // or success, also when the clicks make no entity to store.
    Result StoreEntity(const QString& code, float x1, float y1, float x2, float y2, float x3, float y3,
                       const QString& text, qint32 colour, qint32 width);
    // The editing of the entity whose first point a click hits; nothing is redrawn.
    void DeleteEntityAt(float x, float y);
    void ToggleTrendlineAlarm(float x, float y);
    void MoveEntityPoint(float x1, float y1, float x2, float y2);
    void RestyleEntityAt(float x, float y, qint32 colour, qint32 thickness);

    void Form_Load();
    void Form_Resize();
    void Form_Activate();
    // Makes the chart's security current again when the current one is none or no longer stored;
    // when the chart's own is no longer stored, shows that it is gone (showSecurityGone). False,
    // with nothing changed, when another copy's lock refused the reads.
    bool keepOwnSecurity();
    void Form_Unload();
    void timer1_Timer();

    void check1_Click();
    void check2_Click();
    void check3_Click();
    void check4_Click();
    void check5_Click();
    void check6_Click();
    void check7_Click();
    void combo1_Click();
    void combo3_Click();
    void combo4_Click();
    void salvamod_Click();
    // The period list sets the start date back from the end date; the shift buttons (0 back,
    // 1 forward) move the end date by half the period and rebuild the start from it.
    void combo2_click();
    void Shift_Click(int Index);
    void t_data1_DblClick();
    void t_data2_DblClick();

    // The toolbar: the reset, the button's tip, then its tool or command; see charttoolbar.cpp.
    void butbar_Click(int Index);
    // A mouse-button release on a toolbar button (2 right): edits a colour button's colour.
    void butbar_MouseUp(int Index, int Button);
    // The colour each button shows (the colour buttons and the background button 31).
    std::array<TechChart::Rgb, 42> butbarFace{};
    // Mouse buttons on the picture (1 left, 2 right), X and Y in its y-up pixels.
    void area_MouseDown(int Button, int Shift, float X, float Y);
    void area_MouseUp(int Button, int Shift, float X, float Y);
    // A move over the picture (Button: the buttons held, 1 left, 2 right, 4 middle): the read-out
    // in the caption, the cross-hair of a left drag and the armed tool's preview, drawn in
    // exclusive-or mode; the chart itself is never drawn again for it.
    void area_MouseMove(int Button, int Shift, float X, float Y);
    // A mouse-button release on an arrow (0 previous, 1 next): the neighbouring security of the
    // active portfolio or of the chooser's group the security was picked in.
    void cmbtskip_MouseUp(int Index, int Button, int Shift, float X, float Y);

    // Controls, named as the chart's handlers name them.
    ChartArea* area = nullptr;
    QLineEdit* t_data1 = nullptr;
    QLineEdit* t_data2 = nullptr;
    QComboBox* combo1 = nullptr;
    QComboBox* combo2 = nullptr; // the period
    std::array<QToolButton*, 2> Shift{};
    QComboBox* combo3 = nullptr;
    QComboBox* combo4 = nullptr; // the templates
    QToolButton* salvamod = nullptr;
    QCheckBox* check1 = nullptr;
    QCheckBox* check2 = nullptr;
    QCheckBox* check3 = nullptr;
    QCheckBox* check4 = nullptr;
    QCheckBox* check5 = nullptr;
    QCheckBox* check6 = nullptr;
    QCheckBox* check7 = nullptr;
    Swatch* pict1 = nullptr; // the active thickness
    Swatch* pict2 = nullptr; // the active colour
    std::array<QToolButton*, 42> butbar{};
    std::array<QToolButton*, 2> cmbtskip{};
    QTimer* timer1 = nullptr;
    QWidget* Picture1 = nullptr; // top strip
    QWidget* Picture3 = nullptr; // bottom strip
    QWidget* Picture4 = nullptr; // left strip

    // Window state.
    TechChart::ChartGeometry geometry;
    TechChart::ChartPalette ChartPalette;
    TechChart::ChartFrame frame;
    qint16 ChartType = 0;
    qint32 DrawnSecurityRN = 0; // the security the chart shows
    // The chart's security was deleted: the picture says so, the caption too, and no tool acts
    // until another security is shown.
    bool SecurityGone = false;
    // The line the picture shows in place of a chart when the period holds no quote or a date box
    // holds no date, or the chart could not be read; else empty.
    QString EmptyPeriodLine;
    // A draw for a new size of the picture was refused by another copy's lock: the picture says the
    // chart is not read and takes no tool click until a draw completes.
    bool ChartUnread = false;

    // The drawing tools' state (reset by ClearVarGraph).
    qint16 DrawingToolMode = 0;
    float PointX1 = 0, PointY1 = 0, PointX2 = 0, PointY2 = 0, PointX3 = 0, PointY3 = 0;
    QString PendingText;
    float LastCursorX = 20000;
    qint32 LastCursorY = 20000;
    qint16 CrossHairShown = 0;
    float PressY = 0;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The chart of a security just deleted: nothing current for it, the picture empty but for the
    // line that says so, the caption naming it as deleted.
    void showSecurityGone();
    // The chart found its own security deleted at a step of its own (a check, an activation, a store):
    // shown gone, and the other windows of this copy learn the deletion as they learn this copy's own.
    void securityFoundGone();
    // After a deletion of securities (QuoteChanges::securitiesDeleted): a chart whose own security
    // went shows the one now in its place in its walk and says so, or, with none left, that it is gone.
    void followDeletion();
    // The security now in the place of the chart's own: walked in the chooser's tree, the one its
    // group lists next, the previous at the group's end (`group`), at its node in the rebuilt tree;
    // else the one in its place in the archive's order, where the other windows on a deleted
    // security move too. rn 0 for none. Failed: why it could not be read.
    struct PlaceTaken {
        Result read;
        qint32 rn = 0, node = 0;
        bool group = false;
    };
    PlaceTaken securityInPlace();
    // Where the chart's own security, gone, leads in the tree as published now: the security its
    // group lists after it (forward; before it otherwise) in the tree as read when it was shown, else
    // the nearest the other way, that the tree still lists there; `passed` skipped.
    std::optional<TechChart::TreeStep> placeAfterGone(bool forward, const QList<qint32>& passed) const;
    // What the chart says when `gone` leaves its group with no security to show.
    static QString GroupGoneText(const QString& gone);
    // The one message after a deletion was followed: where the chart went (`moved`), that none is
    // left, or why the one in its place could not be read. A refused move told it already.
    void tellDeletionFollowed(const QString& gone, const PlaceTaken& place, bool moved);
    // The chooser's tree as the arrows walk it, built again (loaded hidden) when it is not loaded; a
    // tree read in part is dropped, and the failure says why.
    Result walkedTree();
    void showEmptyPeriod(const QDate& from, const QDate& to);
    void showEmptyLine(const QString& line);
    // Where the line of an empty period starts: centred, at least 4 pixels in.
    float emptyPeriodX() const;
    static constexpr TechChart::Rgb EmptyPeriodColour{0, 0, 128};
    // What a command button does once its tip passed; false when it ends the click before the
    // focus moves on. A button without one stays disabled.
    using ButtonAction = std::function<bool()>;
    void buildToolbar(QWidget* strip);
    void setButtonAction(int index, ButtonAction action, bool available = true);
    // Sets the picture's tool tip and shows it at the pointer at once.
    void showAreaTip(const QString& text);
    qint32 activeColour() const;
    // The cross-hair's two lines at (x, y) in exclusive-or white: drawn or, drawn again, gone.
    void drawCrossHair(float x, float y);
    void eraseCrossHair();
    // Draws a feedback shape in exclusive-or mode; drawn again, it is gone.
    void drawXorShape(const TechChart::CursorShape& shape, TechChart::Rgb pen);
    // Takes the armed tool's preview away from the picture, which then holds the chart alone.
    void erasePreview();
    // One draw under one wait for another copy's lock. Refused, the picture and all the last draw
    // left are put back, the settings it was drawn with too (a picture cleared for a new size says
    // instead that the chart is not read, ChartUnread); false then, and nothing is told.
    bool drawChart();
    // Why the last draw could not read the file when not for another copy's lock; else empty.
    QString drawFailure_;
    // What the last draw's failure says: the lock's words unless another reason was given.
    QString unreadReason() const;
    // What a picture is drawn with, as the controls and the window hold it: the switches, the
    // lists, the chart type entities are stored for, the colours. The date boxes are not in it:
    // they keep what was typed, and a click that wrote them puts them back itself.
    struct ChartSettings {
        std::array<bool, 7> switches{};
        int indicator = -1, period = -1, style = -1;
        QString chartTemplate; // by name: saving a template fills the list anew
        qint16 chartType = 0;
        TechChart::ChartPalette palette;
        TechChart::Rgb background, backgroundFace;
    };
    ChartSettings settings() const;
    void putBack(const ChartSettings& settings);
    // A redraw asked by a click that wrote the date boxes: refused, they hold again `from` and `to`.
    void redrawFromDates(const QString& from, const QString& to);
    // After a refused draw: says so, or closes a chart that never showed one.
    void tellRedrawRefused();
    // Shows the chart of `rn`, picked at the chooser's node `node` (0: none): its parameters,
    // caption, indicator (`choose`, run once they are read) and one draw, with one wait for another
    // copy's lock. Refused, the chart, its caption, the current security and the node stay as they
    // were and the message names `target` ("il grafico di Beta"); false then.
    // A node of the chooser's tree and the reading of the tree it counts in.
    struct ChartNode {
        qint32 index = 0;
        quint64 reading = 0;
    };
    // The chooser's node as picked (ChosenNodeIndex with the reading it was picked in).
    static ChartNode chosenNode();
    // A node of the tree as published now.
    static ChartNode nodeNow(qint32 index);
    bool showSecurity(qint32 rn, const ChartNode& node, const QString& target, const std::function<void()>& choose);
    // After a move that could not read its security: the chart's own security and node current again.
    void refuseMove(const QString& target, const QString& reason = QString());
    // combo1 set to `index` as the user's choice is: its tip once a chart stands, but not its draw.
    void chooseIndicator(int index);
    // Exactly the preferred indicator's name, as the user would choose it; any other keeps the list.
    void choosePreferredIndicator();
    // The name of security `rn` as the chart knows it without reading it: its own, or the chooser's
    // node (`node`, or any node of it); empty when unknown.
    QString knownName(qint32 rn, qint32 node) const;
    // "il grafico di Beta", or `otherwise` when the name is not known.
    QString chartOf(qint32 rn, qint32 node, const QString& otherwise) const;
    // The chart of a security an opener names: by that name, else as the chart knows it.
    QString chartNamed(qint32 rn, qint32 node, const QString& name) const;
    // The first chart, drawn before the window shows, within the load's wait: refused, the window
    // does not open.
    void drawFirstChart();
    // The load of the chart of `rn` at the chooser's node `node` was refused: the window does not open.
    void refuseLoad(qint32 rn, qint32 node, const QString& reason = QString());
    // The picture and the geometry laid out for the window's size; false when there is no room.
    bool sizePicture();
    // What openOn asks of the chart it loads.
    struct OpenRequest {
        QString name;
        ChartIndicatorChoice indicator;
        qint32 securityBefore = 0, nodeBefore = 0;
    };
    static inline const OpenRequest* opening_ = nullptr;
    // The list index `choice` gives for the security's parameters as read; -1 for none.
    int chosenIndicator(const ChartIndicatorChoice& choice) const;
    // A write the user asked for (`action`, "memorizzare la Linea", on the chart's security), with one
    // wait for another copy's lock. Refused by the lock, asks whether to try again and, if not, says
    // `otherwise` (what becomes of it); another failure is told the same way. Refused because the
    // chart's security is gone from the file (another copy deleted it), it names the security and the
    // chart shows it gone. True once stored.
    bool storeAsked(const QString& action, const QString& otherwise, const std::function<Result()>& write);
    // The chart's own security could not be checked: `what` did not happen.
    void tellCheckRefused(const QString& what);
    void entityToolClick(float X, float Y);
    void editingToolClick(float X, float Y);
    void levelFromPoint(float Y);
    bool cmdAnotherSecurity();
    bool cmdDeleteAllEntities();
    bool cmdTradingFlag(bool on);
    bool cmdAutomaticRedraw(bool on);
    // Colours and thickness; see chartcolours.cpp.
    void setButtonFace(int index, TechChart::Rgb colour);
    void makeColourActive(TechChart::Rgb colour);
    void setThickness(int width);
    void showSampleLine();
    bool cmdBackground();
    bool cmdSchemeSwitch();
    void applyScheme(qint16 kind);
    bool cmdSaveBitmap();
    QString periodText() const;
    void fillTemplateList();
    // The eleven lines of a template of the current settings.
    QStringList templateLines();

    std::array<ButtonAction, 42> butbarAction_{};

    // The stored graphic entities of the current chart type; drawn last by every draw.
    void RenderEntities();
    void setCaption();
    // Selects combo1's entry named by the security's preferred indicator, or none.
    void selectPreferredIndicator();
    // A switch's or list's click: nothing before the first chart, then the tip, then a redraw;
    // false when no redraw was asked.
    bool switchClicked(const char* tipId);
    bool chartTypeClicked();
    void openCalendar(qint16 code, QLineEdit* box);
    void layoutStrips();
    // The chart as the last draw made it, drawn again onto a painter that records it for paper.
    void drawOnPaper(QPainter& painter);

    // What the last draw was made of, for drawing it again on paper as it is shown.
    struct ShownDraw {
        bool drawn = false;
        TechChart::DrawRequest request;
        SecurityParamsRecord security;
        bool breakMarks = false;
        qint16 chartType = 0;
    } shown_;
    QTimer* resizeTimer_ = nullptr;
    // The security the caption names, "Nome  [Paniere]", and its name alone.
    QString captionSecurity_;
    QString shownName_;
    // The shown security as the archive lists it, read as it is shown: its place in the archive's
    // order once it is deleted. None when it could not be read.
    std::optional<ArchiveSecurity> shownListing_;
    // The chooser's node of the security shown (ChosenNodeIndex when it was shown), the group it is
    // listed in, the reading of the tree it was taken from (ChooserTreeReading) and that tree's nodes.
    qint32 shownNode_ = 0;
    TechChart::TreeGroup shownGroup_;
    quint64 shownReading_ = 0;
    QList<ChooserNode> shownTree_;
    // `node`, with its group and the tree it comes from; kept as the chart's.
    // The chart's own number in the reading it was taken from is its own node, whatever a tree read
    // since lists at that number (another window made a security current, leaving the chooser's node
    // as it was): its group and reading. Any other, a pick or a step, is named by the tree of the
    // reading it counts in, though the chooser read its tree again since (ChooserNodesOf); by the tree
    // as published now when that reading is no longer known.
    struct TakenNode {
        qint32 index = 0;
        TechChart::TreeGroup group;
        quint64 reading = 0;
        QList<ChooserNode> tree;
    };
    TakenNode nodeTaken(const ChartNode& node) const;
    // Kept as the chart's; the chooser's current node, when it is this one, counts in its reading.
    void keepNode(const TakenNode& node);
    void takeNode(const ChartNode& node) { keepNode(nodeTaken(node)); }
    // The chart's node in the tree as published now, for `rn` (its security, or the one in its place):
    // in a tree read again since it was taken, or where the node lists another security, found again
    // in its group (TechChart::TreeNodeOf); the chart keeps what it found, and the chooser's current
    // node follows it. 0 when the chart has none, and when the tree lists `rn` nowhere (gone): the
    // chart keeps its place in the tree as read.
    qint32 nodeInTree(qint32 rn);
    // Whether a draw has completed since the window opened, and since the picture was last cleared
    // for a new size; whether a redraw's refusal is being told.
    bool chartShown_ = false;
    bool pictureStale_ = true;
    bool tellingRefusal_ = false;
    // The settings of the picture shown, taken by each draw that completes.
    ChartSettings drawnSettings_;
    // The chart's last read was refused by another copy's lock (a draw, a move, a check of its
    // security): the activation does not read again by itself, which would only wait for the same
    // lock again, unless a security was picked elsewhere; the next read that passes ends it.
    bool readRefused_ = false;
    // The load has just read the security and drawn its chart: the first activation reads nothing.
    bool loadFresh_ = false;
    int drawCount_ = 0;
    bool wasMinimized_ = false;
};
