#pragma once
// The click that brings a list forward, and the gestures of every click on its rows.
//
// A list read again as its window comes forward (another copy changed the file) may draw other records
// where the user pressed: the press was given on what was drawn before the reading. The view keeps that
// picture for the press that comes with the activation, and maps it to the record and field drawn where
// it was pressed, wherever they are drawn now, or to nothing where that record is gone.
//
// A gesture is a press with the presses that Qt would count with it as a double or triple click: the
// same button, each within the double-click time of the one before and within the double-click
// distance of the first, with no key, wheel or other button between. The gesture keeps what its first
// press picked (a record and field, or nothing), never an offset: each of its presses, moves and its
// release go where that cell is drawn at that moment, so that rows or columns moved between two presses
// (a reading, a scroll bar that came or went) do not hand the second press to another record. Any other
// press is a new click on what is drawn. Every decision about a press reads the event's own place and
// time, never where the pointer is now.
//
// What a reading has to tell meanwhile (a typed value whose record went) waits for the click, so that
// the cell clicked is current when the message is closed; it is told once the click is handled, once
// the rows read have been seen, before the list hides or closes, and two seconds after it was held at
// the latest.

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class QMdiSubWindow;
class QMouseEvent;
class QTableView;
class QTimer;

// What the rows drawn show: each row in view by the record it shows, where it is drawn, and the columns
// in view.
struct DrawnRow {
    QVariantList record;
    int top = 0;
    int height = 0;
    int row = -1; // where it stood among the rows, to find it again after a reading
    bool operator==(const DrawnRow& other) const {
        return record == other.record && top == other.top && height == other.height;
    }
};
struct DrawnColumn {
    int column = -1;
    int left = 0;
    int width = 0;
    bool operator==(const DrawnColumn&) const = default;
};
struct Drawing {
    QList<DrawnRow> rows;
    QList<DrawnColumn> columns;
    const DrawnRow* rowAt(int y) const;
    const DrawnColumn* columnAt(int x) const;
};

// The time of an input event's own timestamp on this program's clock (QElapsedTimer's reference, in
// milliseconds): the window system stamps events on its own clock, and a busy program handles them late.
qint64 EventTimeOnOurClock(quint64 timestamp);

class ActivationClick : public QObject {
public:
    // What the clicks need of the list: the record a row shows (the row marked "*" and a started record
    // by their place from the last), the row that shows a record now (looked for from `near`, -1 when
    // none does), the selection of a row alone, and how a held text is told.
    struct Rows {
        std::function<QVariantList(int row)> recordShown;
        std::function<int(const QVariantList& record, int near)> rowOfRecord;
        std::function<void(int row)> selectWholeRow;
        std::function<void(const QString& text)> tell;
    };
    ActivationClick(QTableView* table, Rows rows, QWidget* view);
    ~ActivationClick() override;

    // What the rows drawn show now.
    Drawing drawing() const;
    // The rows are about to be laid out anew by the look `look` of the window's activation (0: none):
    // what was drawn before is kept for the press that comes with it.
    void layingOutAtLook(quint64 look, const Drawing& drawnBefore);
    // Handles the events of the table (its keys) and of its viewports (the cells, the row headers); true
    // when the event was taken here.
    bool filter(QObject* watched, QEvent* event);
    // A text to tell (a refused write, a typed value whose record went): at once, or once the click that
    // brought the window forward has been handled.
    void hold(const QString& text);
    // A click on the rows is under way: a button pressed there not yet let go.
    bool clickUnderWay() const;
    // What is held told at once: the list is about to close, or to be read again.
    void tellNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The look at the window's activation changed the rows drawn: the press that brought the window
    // forward acts on the record drawn where it was pressed. A press given once the rows read have been
    // on the screen for a moment acts on them as drawn.
    static constexpr int kSeeingTimeMs = 400;
    struct BroughtForward {
        quint64 look = 0;       // the activation's look
        Drawing before;         // as drawn before its reading
        qint64 shownAt = -1;    // when the rows read were first drawn, on our clock
        bool inFront = true;    // the frame's child in front as it read, or a window of its own
    };
    std::optional<BroughtForward> broughtForward_;

    // What a gesture's first press picked, and where its presses were given.
    struct Gesture {
        QObject* rows = nullptr;  // the viewport pressed: the cells, or the row headers
        Qt::MouseButton button = Qt::NoButton;
        QPointF firstAt;          // its first press, on the screen
        QPointF lastAt;           // its last press, on the screen, for the moves from it
        quint64 lastPress = 0;    // the timestamp of its last press
        QVariantList record;      // empty: it picked nothing
        int near = -1;            // the row the record stood on
        int column = -1;          // the field; -1 on a row header
        int inField = 0;          // the press's place inside the field
        bool elsewhere = false;   // a press of it went to the cell away from where it was given
        bool broken = false;      // a key, the wheel, a press elsewhere or a move out of reach since
    };
    std::optional<Gesture> gesture_;
    bool continues(const QMouseEvent* press) const;
    void beginGesture(QObject* watched, const QMouseEvent* press, const QVariantList& record, int near, int column,
                      int inField);
    void endGesture();
    // The event sent where the gesture's cell is drawn now, or taken: false when it falls there already.
    bool route(QObject* watched, QMouseEvent* event, QEvent::Type type);
    // Where the gesture's cell is drawn now, in the pressed viewport's coordinates; none when it is gone
    // or out of view.
    std::optional<QPoint> cellNow();
    // Whether a place of the viewport pressed falls on the gesture's cell as drawn now.
    bool fallsOnCell(QPointF at) const;
    void send(QObject* to, QMouseEvent* event, QEvent::Type type, QPointF at);
    bool pressBroughtForward(QObject* watched, QMouseEvent* press);

    // A child of the frame made active: unless by a press on its rows, the user sees the rows as drawn now.
    void followDeactivation();
    QPointer<QMdiSubWindow> followedSub_;
    bool pressingRows() const; // the press being handled was given on the cells or row headers

    void tellHeld(bool now = false); // `now`: from the event loop, not inside a step
    void tellAll();
    static constexpr qint64 kHeldLongestMs = 2000;
    QStringList held_;
    QElapsedTimer heldSince_;
    QTimer* tellTimer_ = nullptr;

    QTableView* table_;
    QWidget* view_;
    Rows rows_;
    bool pressedOnRows_ = false; // a button pressed on the cells or row headers, not yet released
    bool forwarding_ = false;
    bool tellingNow_ = false;
    // The program's keys, wheel and presses, while a press may still continue the gesture.
    void watchInput(bool watch);
    bool watchingInput_ = false;
    QTimer* watchTimer_ = nullptr;
};
