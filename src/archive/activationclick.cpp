#include "archive/activationclick.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyleHints>
#include <QTableView>
#include <QTimer>

const DrawnRow* Drawing::rowAt(int y) const {
    for (const DrawnRow& row : rows)
        if (y >= row.top && y < row.top + row.height)
            return &row;
    return nullptr;
}

const DrawnColumn* Drawing::columnAt(int x) const {
    for (const DrawnColumn& c : columns)
        if (x >= c.left && x < c.left + c.width)
            return &c;
    return nullptr;
}

namespace {
qint64 ourClock() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// What the window system's input tells, as the program handles it: the place of the last press given to
// a window, and our clock less the window system's, as the promptest event handled so far tells it (an
// event is never handled before it was given, so the least difference is the closest to the true one; an
// event a second or more off it comes from another clock, a count wrapped, a server started anew or input
// made up by a program, and starts it anew). Only the X server stamps input with its own time; elsewhere
// (the offscreen platform) an event's time is when it is handled.
class InputSeen : public QObject {
public:
    static InputSeen& instance() {
        static InputSeen* seen = [] {
            auto* made = new InputSeen;
            made->serverTime_ = QGuiApplication::platformName() == QLatin1String("xcb");
            qApp->installEventFilter(made);
            return made;
        }();
        return *seen;
    }
    qint64 onOurClock(quint64 timestamp) {
        if (!serverTime_ || timestamp == 0)
            return ourClock();
        saw(timestamp);
        return std::min(ourClock(), qint64(timestamp) + *least_);
    }
    // Where the last press given to a window was given, on the screen.
    QPointF lastPress() const { return lastPress_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!event->spontaneous() || !event->isInputEvent())
            return false;
        if (serverTime_)
            saw(static_cast<QInputEvent*>(event)->timestamp());
        // Seen as the window gets it, before the widget pressed and before the focus moves with it.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType())
            lastPress_ = static_cast<QMouseEvent*>(event)->globalPosition();
        return false;
    }

private:
    void saw(quint64 timestamp) {
        if (timestamp == 0)
            return; // made by the program, not given by the user
        const qint64 difference = ourClock() - qint64(timestamp);
        if (!least_ || difference < *least_ || difference > *least_ + kOtherClockMs)
            least_ = difference;
    }
    static constexpr qint64 kOtherClockMs = 1000;
    bool serverTime_ = false;
    std::optional<qint64> least_;
    QPointF lastPress_{-1e9, -1e9};
};

bool beyondDoubleClickDistance(QPointF from, QPointF to) {
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    return std::abs(to.x() - from.x()) > distance || std::abs(to.y() - from.y()) > distance;
}
} // namespace

qint64 EventTimeOnOurClock(quint64 timestamp) {
    return InputSeen::instance().onOurClock(timestamp);
}

ActivationClick::ActivationClick(QTableView* table, Rows rows, QWidget* view)
    : QObject(view), table_(table), view_(view), rows_(std::move(rows)) {
    InputSeen::instance();
    tellTimer_ = new QTimer(this);
    tellTimer_->setSingleShot(true);
    connect(tellTimer_, &QTimer::timeout, this, [this] { tellHeld(true); });
    // Past the double-click time no press continues a gesture: the program's input is watched no longer.
    watchTimer_ = new QTimer(this);
    watchTimer_->setSingleShot(true);
    connect(watchTimer_, &QTimer::timeout, this, [this] { watchInput(false); });
    view->installEventFilter(this); // its hiding
}

void ActivationClick::watchInput(bool watch) {
    if (watch)
        watchTimer_->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    else
        watchTimer_->stop();
    if (std::exchange(watchingInput_, watch) == watch)
        return;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

ActivationClick::~ActivationClick() {
    if (watchingInput_)
        qApp->removeEventFilter(this);
}

Drawing ActivationClick::drawing() const {
    Drawing drawn;
    const QWidget* viewport = table_->viewport();
    if (!table_->isVisible() || viewport->height() <= 0)
        return drawn;
    const int rows = table_->model()->rowCount();
    for (int row = std::max(0, table_->rowAt(0)); row >= 0 && row < rows; ++row) {
        const int top = table_->rowViewportPosition(row);
        if (top >= viewport->height())
            break;
        drawn.rows.append({rows_.recordShown(row), top, table_->rowHeight(row), row});
    }
    for (int column = 0; column < table_->model()->columnCount(); ++column)
        if (!table_->isColumnHidden(column))
            drawn.columns.append({column, table_->columnViewportPosition(column), table_->columnWidth(column)});
    return drawn;
}

void ActivationClick::layingOutAtLook(quint64 look, const Drawing& drawnBefore) {
    if (look == 0 || (broughtForward_ && broughtForward_->look == look))
        return;
    broughtForward_ = BroughtForward{look, drawnBefore, -1, true};
    followDeactivation();
    if (followedSub_ && followedSub_->mdiArea())
        broughtForward_->inFront = followedSub_->mdiArea()->currentSubWindow() == followedSub_;
}

bool ActivationClick::clickUnderWay() const {
    // A release taken by a window that opened meanwhile never reaches the rows: the buttons tell.
    return pressedOnRows_ && !tellingNow_ && QGuiApplication::mouseButtons() != Qt::NoButton;
}

void ActivationClick::hold(const QString& text) {
    if (held_.isEmpty())
        heldSince_.start();
    held_ << text;
    tellHeld();
}

void ActivationClick::tellHeld(bool now) {
    if (held_.isEmpty())
        return;
    // The press that came with the activation may still be on its way: it is handled first, so that the
    // cell it picks is current when the message is closed. Without one, the message waits no longer than
    // the rows read take to be seen; a list covered by another, never drawn, no longer than a moment more.
    const qint64 waited = heldSince_.elapsed();
    if (clickUnderWay()) {
        // Told as the click ends; a release that never reaches the rows is met here.
        tellTimer_->start(int(std::clamp<qint64>(kHeldLongestMs - waited, 50, kHeldLongestMs)));
        return;
    }
    if (broughtForward_ && waited < kHeldLongestMs) {
        const qint64 seeing = broughtForward_->shownAt >= 0 ? kSeeingTimeMs + 1 - (ourClock() - broughtForward_->shownAt)
                                                            : qint64(kSeeingTimeMs);
        if (const qint64 left = std::min(seeing, kHeldLongestMs - waited); left > 0) {
            tellTimer_->start(int(left));
            return;
        }
    }
    tellTimer_->stop();
    // Once the reading, or the step, that held it has ended.
    if (!now) {
        QMetaObject::invokeMethod(this, [this] { tellHeld(true); }, Qt::QueuedConnection);
        return;
    }
    tellAll();
}

void ActivationClick::tellNow() {
    if (!held_.isEmpty())
        tellAll();
}

void ActivationClick::tellAll() {
    tellTimer_->stop();
    const QScopedValueRollback telling(tellingNow_, true); // nothing told is held again
    for (const QString& text : std::exchange(held_, {}))
        rows_.tell(text);
}

void ActivationClick::followDeactivation() {
    // A window of its own is told its deactivation (WindowDeactivate, in the filter); a child of the
    // frame only changes its state as another child comes forward.
    auto* sub = qobject_cast<QMdiSubWindow*>(view_->parentWidget());
    for (QWidget* w = view_->parentWidget(); w && !sub && !w->isWindow(); w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!sub || sub == followedSub_)
        return;
    if (followedSub_)
        disconnect(followedSub_, nullptr, this, nullptr);
    followedSub_ = sub;
    // A child behind the one in front that read as the frame came forward, brought forward later by its
    // title bar or the keys, not by a press on its rows: the user sees its rows as they are drawn now.
    // The press that makes it active is told by the press itself, where it was given, not by where the
    // pointer is by the time it is handled. The child in front is made active again with the frame, before
    // or after its reading.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const bool activated = (now & Qt::WindowActive) && !(before & Qt::WindowActive);
        if (!(now & Qt::WindowActive) || (activated && broughtForward_ && !broughtForward_->inFront && !pressingRows())) {
            broughtForward_.reset();
            tellHeld();
        }
    });
}

bool ActivationClick::pressingRows() const {
    // The focus moves with a press before the widget pressed gets it: the press is the one the window got.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    const QPoint at = InputSeen::instance().lastPress().toPoint();
    for (const QWidget* rows : {table_->viewport(), table_->verticalHeader()->viewport()})
        if (rows->isVisible() && rows->rect().contains(rows->mapFromGlobal(at)))
            return true;
    return false;
}

bool ActivationClick::continues(const QMouseEvent* press) const {
    // As Qt counts a double click, each press from the one before, and every press within reach of the
    // first: a triple click's last press given where its first was is still the gesture's.
    const Gesture& g = *gesture_;
    const quint64 at = press->timestamp();
    return !g.broken && press->button() == g.button && at >= g.lastPress &&
           at - g.lastPress < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
           !beyondDoubleClickDistance(g.firstAt, press->globalPosition());
}

void ActivationClick::beginGesture(QObject* watched, const QMouseEvent* press, const QVariantList& record, int near,
                                   int column, int inField) {
    gesture_ = Gesture{watched,          press->button(), press->globalPosition(), press->globalPosition(),
                       press->timestamp(), record,        near,                    column,
                       inField,          false,           false};
    // The keys, the wheel and other presses end it, wherever they are given.
    watchInput(true);
}

void ActivationClick::endGesture() {
    gesture_.reset();
    watchInput(false);
}

std::optional<QPoint> ActivationClick::cellNow() {
    Gesture& g = *gesture_;
    const int row = g.record.isEmpty() ? -1 : rows_.rowOfRecord(g.record, g.near);
    if (row < 0)
        return std::nullopt;
    g.near = row;
    const QWidget* viewport = table_->viewport();
    const int top = table_->rowViewportPosition(row);
    const int shownTop = std::max(0, top), shownBottom = std::min(viewport->height(), top + table_->rowHeight(row));
    if (shownBottom <= shownTop)
        return std::nullopt;
    QPoint at(-1, (shownTop + shownBottom) / 2);
    if (g.column >= 0) {
        const int left = table_->columnViewportPosition(g.column);
        const int shownLeft = std::max(0, left), shownRight = std::min(viewport->width(), left + table_->columnWidth(g.column));
        if (shownRight <= shownLeft)
            return std::nullopt;
        at.setX(std::clamp(left + g.inField, shownLeft, shownRight - 1));
    }
    return at;
}

bool ActivationClick::fallsOnCell(QPointF at) const {
    const Gesture& g = *gesture_;
    const int row = table_->rowAt(int(at.y()));
    if (row < 0 || g.record.isEmpty() || rows_.recordShown(row) != g.record)
        return false;
    return g.column < 0 || table_->columnAt(int(at.x())) == g.column;
}

bool ActivationClick::route(QObject* watched, QMouseEvent* event, QEvent::Type type) {
    Gesture& g = *gesture_;
    // The press's own place, as the viewport pressed has it.
    const QPointF own = event->position();
    if (!g.elsewhere && watched == g.rows && fallsOnCell(own))
        return false; // the cell is drawn where it was pressed
    g.elsewhere = true;
    const std::optional<QPoint> cell = g.rows == watched ? cellNow() : std::nullopt;
    if (!cell)
        return true; // gone, or out of view: taken with the gesture
    QPointF to(cell->x() < 0 ? own.x() : cell->x(), cell->y());
    if (type == QEvent::MouseMove)
        to += event->globalPosition() - g.lastAt; // a drag from the cell, as from the press
    send(watched, event, type, to);
    return true;
}

void ActivationClick::send(QObject* to, QMouseEvent* event, QEvent::Type type, QPointF at) {
    const QPointF shift = at - event->position();
    QMouseEvent moved(type, at, event->scenePosition() + shift, event->globalPosition() + shift, event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    moved.setTimestamp(event->timestamp());
    const QScopedValueRollback forwarding(forwarding_, true);
    QCoreApplication::sendEvent(to, &moved);
}

bool ActivationClick::pressBroughtForward(QObject* watched, QMouseEvent* press) {
    // Only the press that comes with the activation, given before the user could see the rows read at
    // it, however late it is handled; a later press acts on the rows as drawn now. Nothing of this
    // activation is left for the next press.
    const std::optional<BroughtForward> brought = std::exchange(broughtForward_, std::nullopt);
    if (!brought || (brought->shownAt >= 0 && EventTimeOnOurClock(press->timestamp()) > brought->shownAt + kSeeingTimeMs))
        return false;
    const bool onHeader = watched == table_->verticalHeader()->viewport();
    const QPoint at = table_->viewport()->mapFromGlobal(press->globalPosition().toPoint());
    const Drawing now = drawing();
    const DrawnRow* then = brought->before.rowAt(at.y());
    const DrawnRow* there = now.rowAt(at.y());
    const DrawnColumn* field = onHeader ? nullptr : brought->before.columnAt(at.x());
    const int column = field ? field->column : -1;
    if (!then && !there)
        return false; // nothing was drawn there, nor is
    const DrawnColumn* fieldNow = onHeader ? nullptr : now.columnAt(at.x());
    if (then && there && then->record == there->record && then->top == there->top &&
        column == (fieldNow ? fieldNow->column : -1))
        return false; // the cell drawn there is where it was
    // The record and field drawn where it was pressed, wherever they are drawn now: a column the reading
    // widened moved the fields to its right, as rows read above moved the rows.
    beginGesture(watched, press, then ? then->record : QVariantList(), then ? then->row : -1, column,
                 field ? at.x() - field->left : 0);
    gesture_->elsewhere = true;
    if (cellNow()) {
        route(watched, press, press->type());
        return true;
    }
    // Out of view, the record is picked where it stands, the view staying; gone, the press picks
    // nothing: no cell is current and no row selected, so that neither a key typed nor Canc changes a
    // record the user did not point at. The rest of the gesture is taken with it.
    const int row = then ? rows_.rowOfRecord(then->record, then->row) : -1;
    const bool autoScroll = table_->hasAutoScroll();
    table_->setAutoScroll(false);
    if (row >= 0 && onHeader)
        rows_.selectWholeRow(row);
    else if (row >= 0 && column >= 0)
        table_->selectionModel()->setCurrentIndex(table_->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
    else
        table_->selectionModel()->clear(); // the row left is written, as by any click away from it
    table_->setAutoScroll(autoScroll);
    return true;
}

bool ActivationClick::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        // A list hidden by other means than a close (which tells what is held first, tellNow) tells it as
        // soon as the hiding is done: a box opened in the middle of it would not be drawn.
        if (event->type() == QEvent::Hide && !held_.isEmpty()) {
            tellTimer_->stop();
            QMetaObject::invokeMethod(this, [this] { tellAll(); }, Qt::QueuedConnection);
        }
        return false;
    }
    // The program's input while a gesture may go on: a key, the wheel or a press elsewhere ends it, and
    // so does the pointer moved out of reach of its last press, as it ends a double click.
    if (!gesture_ || forwarding_ || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
        gesture_->broken = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched != table_->viewport() && watched != table_->verticalHeader()->viewport())
            gesture_->broken = true;
        break;
    case QEvent::MouseMove:
        if (event->spontaneous() && beyondDoubleClickDistance(gesture_->lastAt, static_cast<QMouseEvent*>(event)->globalPosition()))
            gesture_->broken = true;
        break;
    default:
        break;
    }
    return false;
}

bool ActivationClick::filter(QObject* watched, QEvent* event) {
    const bool onRows = watched == table_->viewport() || watched == table_->verticalHeader()->viewport();
    switch (event->type()) {
    case QEvent::Paint:
        // The rows read at the activation are on the screen from their first drawing.
        if (broughtForward_ && broughtForward_->shownAt < 0 && watched == table_->viewport())
            broughtForward_->shownAt = ourClock();
        return false;
    case QEvent::KeyPress:
        broughtForward_.reset(); // the user at work on the rows as they are drawn now
        // A key given while a message of the reading waited for the press: the message first, the key
        // taken, since what it would have done was decided without it.
        if (watched == table_ && !held_.isEmpty()) {
            tellAll();
            return true;
        }
        return false;
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        broughtForward_.reset(); // the user at work on the rows as they are drawn now, or gone elsewhere
        tellHeld();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    if (!onRows || forwarding_)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    // A move with no button held: the click's release went to a window that opened meanwhile.
    const bool held = pressedOnRows_ && (press || release || mouse->buttons() != Qt::NoButton);
    if (press) {
        pressedOnRows_ = true;
    } else if (mouse->buttons() == Qt::NoButton) {
        pressedOnRows_ = false;
    }
    // A message of the reading held for this click is told once the click is handled.
    if (release && !pressedOnRows_ && !held_.isEmpty())
        QMetaObject::invokeMethod(this, [this] { tellHeld(true); }, Qt::QueuedConnection);
    if (!press) {
        // Its moves and release, while its button is held, where its cell is drawn.
        return gesture_ && held && gesture_->elsewhere && watched == gesture_->rows && route(watched, mouse, type);
    }
    if (gesture_ && continues(mouse)) {
        gesture_->lastPress = mouse->timestamp();
        gesture_->lastAt = mouse->globalPosition();
        watchInput(true);
        return route(watched, mouse, type);
    }
    // A new click, on what is drawn where it was pressed.
    const bool endsOne = gesture_.has_value();
    endGesture();
    if (pressBroughtForward(watched, mouse))
        return true;
    const QPoint at = table_->viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
    const bool onHeader = watched == table_->verticalHeader()->viewport();
    if (const int row = table_->rowAt(at.y()); row >= 0) {
        const int column = onHeader ? -1 : table_->columnAt(at.x());
        beginGesture(watched, mouse, rows_.recordShown(row), row, column,
                     column >= 0 ? at.x() - table_->columnViewportPosition(column) : 0);
    }
    // Qt counts a double click that the gesture before it does not (a key or the wheel between): it is a
    // click of its own.
    if (endsOne && type == QEvent::MouseButtonDblClick) {
        send(watched, mouse, QEvent::MouseButtonPress, mouse->position());
        return true;
    }
    return false;
}
