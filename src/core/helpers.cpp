#include "core/helpers.h"
#include "core/blanks.h"
#include "core/datawork.h"
#include "core/mmanager.h"
#include "core/numbertext.h"
#include "core/productinfo.h"
#include "core/seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QElapsedTimer>
#include <QSettings>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>

namespace {
bool confirm(const QString& prompt, QMessageBox::StandardButton defaultButton) {
    Dialogs::Message m;
    m.text = prompt;
    m.title = QStringLiteral("Sei Sicuro ???");
    m.icon = Dialogs::Icon::Question;
    m.buttons = QMessageBox::Yes | QMessageBox::No;
    m.defaultButton = defaultButton;
    return Seams::dialogs().messageBox(m) == QMessageBox::Yes;
}

void setPointerBusy(bool busy) {
    if (!MManager::MainForm)
        return;
    if (QWidget* w = MManager::MainForm->widget()) {
        if (busy)
            w->setCursor(Qt::BusyCursor);
        else
            w->unsetCursor();
    }
}
} // namespace

void ShowStatus(const QString& text) {
    if (MManager::MainForm)
        MManager::MainForm->setStatusText(text);
}

bool ConfirmDefaultYes(const QString& prompt) { return confirm(prompt, QMessageBox::Yes); }
bool ConfirmDefaultNo(const QString& prompt) { return confirm(prompt, QMessageBox::No); }

void SetProgress(int value) {
    if (MManager::MainForm)
        MManager::MainForm->setProgress(qBound(0, value, 100));
}

void SetProgressBusy() {
    if (MManager::MainForm)
        MManager::MainForm->setProgressBusy();
}

QString PortfolioStatusText(const QString& name, const QString& manager) {
    return QStringLiteral("Portafoglio Attivo:   ") + name + QStringLiteral("   [") + manager + QStringLiteral("]");
}

QString NoPortfolioStatusText() {
    return QStringLiteral("Nessun Portafoglio Attivo.");
}

QString ActivePortfolioStatusText() {
    if (MManager::ActivePortfolioManager.isEmpty())
        return NoPortfolioStatusText();
    return PortfolioStatusText(MManager::ActivePortfolioName, MManager::ActivePortfolioManager);
}

void BeginBusy(const QString& text) {
    setPointerBusy(true);
    SetProgress(0);
    ShowStatus(text);
}

void EndBusy() {
    ShowStatus(ActivePortfolioStatusText());
    SetProgress(100);
    setPointerBusy(false);
    SetProgress(0);
}

void ShowStatusPause(const QString& text) {
    ShowStatus(text);
    if (MManager::MainForm)
        MManager::MainForm->repaintStatus();
    const QDateTime now = Seams::clock().now();
    const int msToNextSecond = 1000 - now.time().msec();
    Seams::clock().pause(msToNextSecond);
}

namespace {
bool modalHeld(const QWidget* modal);

// While a long operation runs, what the user presses or types is refused as it arrives (the events
// still run, so the window repaints and answers at once): a command started meanwhile would work
// inside the operation's transaction or wait to run after it by surprise. Only the window that is
// modal now takes input (the operation's own question or file dialog, the optimiser's window that
// runs it), with its popups. A close of the main window passes: the window carries it out once the
// operation has ended. Another window's close is refused like a click.
//
// The window system hands input to a window's platform window (a QWindow) before any widget, so
// the decision is made there, for the widget that the platform window shows.
//
// What ends an input begun before the operation passes, so nothing stays held down by it: the
// release of a button or a key pressed before (a spin box's arrow would repeat on, a button stay
// drawn pressed). The release reaches its widget as though made outside it, so it ends the press
// but completes no click inside the operation; the program's own handlers of a release know it by
// EndsPressBegunBefore and leave it alone. Focus changes and leaves are never refused. Every refusal
// of a press, a key or a close beeps.
class RefuseInputWhileBusy : public QObject {
public:
    // True while the release that ends an earlier press is on its way, to its widget and, when
    // that widget leaves it, to the widgets under it.
    bool endingPress() const { return endingPress_; }

    static bool refused(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        // A window's close reaches its platform window first, then the widget: the widget decides.
        const bool close = e->type() == QEvent::Close && e->spontaneous() && receiver->isWidgetType();
        if (!close && !refused(e->type()))
            return false;
        if (endingPress_)
            return false;
        const QWidget* widget = widgetOf(receiver);
        if (underActiveModal(widget) && !modalHeld(QApplication::activeModalWidget()))
            return false;
        if (close) {
            if (MManager::MainForm && widget == MManager::MainForm->widget())
                return false;
            e->ignore();
            Seams::sound().beep();
            return true;
        }
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            refusedButtons_ |= static_cast<QMouseEvent*>(e)->button();
            break;
        case QEvent::MouseButtonRelease:
            if (!(refusedButtons_ & static_cast<QMouseEvent*>(e)->button()))
                return !endPress(receiver, static_cast<QMouseEvent*>(e));
            refusedButtons_ &= ~static_cast<QMouseEvent*>(e)->button();
            return true;
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(e)->isAutoRepeat())
                refusedKeys_.insert(static_cast<QKeyEvent*>(e)->key());
            break;
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(e);
            // An auto-repeated release goes with a refused auto-repeated press.
            if (key->isAutoRepeat() || refusedKeys_.remove(key->key()))
                return true;
            return !endKeyPress(receiver);
        }
        default:
            break;
        }
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress || e->type() == QEvent::Shortcut)
            Seams::sound().beep();
        return true;
    }

private:
    Qt::MouseButtons refusedButtons_; // pressed during the operation, their release refused too
    QSet<int> refusedKeys_;
    bool endingPress_ = false;

    // The release of a button pressed before the operation. The platform window passes it on to the
    // widget that holds the press; that widget gets it placed outside itself. True if it passes.
    bool endPress(QObject* receiver, QMouseEvent* e) {
        if (!receiver->isWidgetType())
            return true;
        constexpr qreal kAway = -100000;
        const QPointF shift = QPointF(kAway, kAway) - e->position();
        QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(kAway, kAway), e->scenePosition() + shift,
                            e->globalPosition() + shift, e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
        endingPress_ = true;
        QCoreApplication::sendEvent(receiver, &outside);
        endingPress_ = false;
        return false;
    }
    // The release of a key pressed before the operation; a button held down by it comes up without
    // its click. True if the release passes.
    static bool endKeyPress(QObject* receiver) {
        auto* button = qobject_cast<QAbstractButton*>(receiver);
        if (!button || !button->isDown())
            return true;
        button->setDown(false);
        return false;
    }
    // The widget an event is for: an action's or a shortcut's is the widget that holds it, a
    // platform window's the widget it shows.
    static const QWidget* widgetOf(QObject* o) {
        if (const auto* window = qobject_cast<const QWindow*>(o))
            return widgetShownIn(window);
        while (o && !o->isWidgetType())
            o = o->parent();
        return static_cast<const QWidget*>(o);
    }
    static const QWidget* widgetShownIn(const QWindow* window) {
        if (window->handle())
            if (const QWidget* w = QWidget::find(window->winId()); w && w->windowHandle() == window)
                return w;
        const QWidgetList tops = QApplication::topLevelWidgets();
        const auto found = std::find_if(tops.cbegin(), tops.cend(), [window](const QWidget* w) { return w->windowHandle() == window; });
        return found == tops.cend() ? nullptr : *found;
    }
    // True inside the window that is modal now, also in its popups and its own windows. A popup
    // without a parent (a completer's list) belongs to the widget its focus goes to.
    static bool underActiveModal(const QWidget* w) {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        bool hopped = false;
        while (w) {
            if (w == modal)
                return true;
            if (w->parentWidget()) {
                w = w->parentWidget();
            } else if (!hopped && w->windowType() == Qt::Popup) {
                w = w->focusProxy();
                hopped = true;
            } else {
                return false;
            }
        }
        return false;
    }
};

RefuseInputWhileBusy* busyInputGuard = nullptr;
int inputRefusals = 0; // the busy state's and the lock waits'

// Input is refused while any of them lasts.
void refuseInput() {
    if (inputRefusals++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        busyInputGuard = new RefuseInputWhileBusy;
        qApp->installEventFilter(busyInputGuard);
    }
}
void acceptInput() {
    if (--inputRefusals > 0)
        return;
    delete busyInputGuard; // which removes it from the application
    busyInputGuard = nullptr;
}

// The modal windows whose work waits: they take no input meanwhile; a window made modal later does.
QList<QPointer<QWidget>>& heldModals() {
    static QList<QPointer<QWidget>> held;
    return held;
}
bool modalHeld(const QWidget* modal) {
    return modal && heldModals().contains(const_cast<QWidget*>(modal));
}
} // namespace

ModalInputHold::ModalInputHold() : modal_(QApplication::activeModalWidget()) {
    heldModals().append(modal_);
}
ModalInputHold::~ModalInputHold() {
    heldModals().removeOne(modal_);
}

InputRefusedScope::InputRefusedScope() { refuseInput(); }
InputRefusedScope::~InputRefusedScope() {
    // What was pressed meanwhile and is still waiting to be read is refused now.
    TurnEvents();
    acceptInput();
}

bool EndsPressBegunBefore(const QEvent* e) {
    return busyInputGuard && busyInputGuard->endingPress() && e->type() == QEvent::MouseButtonRelease;
}

BusyScope::BusyScope(const QString& text) {
    if (MManager::Busy)
        return;
    MManager::Busy = true;
    acquired_ = true;
    refuseInput();
    BeginBusy(text);
}

BusyScope::~BusyScope() {
    if (!acquired_)
        return;
    // What was pressed during the operation and is still waiting to be read is refused now, while
    // the guard is in place: it must not run as soon as the operation is over.
    TurnEvents();
    EndBusy();
    acceptInput();
    MManager::Busy = false;
    // What waited for the operation runs once the command has returned to the event loop.
    DataWorkEnded();
}

void ProcessEventsThrottled() {
    static QElapsedTimer timer;
    if (timer.isValid() && timer.elapsed() < 50)
        return;
    timer.start();
    TurnEvents();
}

QVariant ValueOrSpace(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral(" ");
    if (value.typeId() == QMetaType::QString) {
        const QString s = TrimBlanks(value.toString());
        return s.isEmpty() ? QStringLiteral(" ") : s;
    }
    return value;
}

QVariant NullToDefault(const QVariant& value, int kind) {
    if (!value.isNull())
        return value;
    switch (kind) {
    case 0: return QString();
    case 1: return 0;
    case 2: return QDate(1901, 1, 1);
    default: return QVariant();
    }
}

QString CleanNumberText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': case '\'': case 'L': case ' ': case ',': case ';': case '%': continue;
        default: out += c;
        }
    }
    return out;
}

QSettings UserSettingsStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(ProductInfo::Title),
                     QString::fromUtf8(ProductInfo::Title));
}

void MakeToolbarFlat(QWidget*) {}

namespace {
void showCaptioned(const QString& text, Dialogs::Icon icon) {
    Dialogs::Message m;
    m.text = text;
    m.title = MManager::MainCaption;
    m.icon = icon;
    Seams::dialogs().messageBox(m);
}
} // namespace

void ShowRefusal(const QString& text) {
    showCaptioned(text, Dialogs::Icon::Critical);
}

QString ErrorBoxText(const QString& text) {
    for (const int number : {TypeMismatchNumber, UnknownColumnNumber})
        if (text.startsWith(QString::number(number) + QLatin1Char(' ')))
            return QStringLiteral("Errore:") + text;
    return QStringLiteral("Errore: ") + text;
}

void ShowError(const QString& description) {
    showCaptioned(QStringLiteral("Errore: ") + description, Dialogs::Icon::Critical);
}

void OpenInDesktop(const QUrl& url) {
    const bool file = url.isLocalFile();
    const QString shown = file ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    if (file && !QFileInfo::exists(url.toLocalFile())) {
        ShowError(QStringLiteral("Impossibile aprire il file %1").arg(shown));
        return;
    }
    if (Seams::shell().openUrl(url))
        return;
    // What stands in the way is named: the desktop's missing opener rather than a file that is there.
    if (const QString missing = Seams::shell().missingOpener(); !missing.isEmpty())
        ShowError(QStringLiteral("Per aprire %1 manca il programma %2, con cui il desktop apre file e indirizzi.")
                      .arg(shown, missing));
    else if (file)
        ShowError(QStringLiteral("Impossibile aprire il file %1").arg(shown));
    else
        ShowError(QStringLiteral("Impossibile aprire l'indirizzo %1").arg(shown));
}

NumberAnswer ReadNumberAnswer(const std::optional<QString>& answer, const QString& expected) {
    if (!answer)
        return {NumberAnswer::Cancelled, 0};
    if (answer->trimmed().isEmpty())
        return {NumberAnswer::Empty, 0};
    if (const std::optional<double> value = ReadTypedNumber(*answer))
        return {NumberAnswer::Number, *value};
    // A pasted page of text is quoted by its start only.
    constexpr qsizetype kQuoted = 40;
    const QString typed = answer->trimmed();
    const QString quoted = typed.size() > kQuoted ? typed.left(kQuoted) + QStringLiteral("...") : typed;
    ShowRefusal(QStringLiteral("\"%1\" non è un numero !!!   Digitare %2.").arg(quoted, expected));
    return {NumberAnswer::Refused, 0};
}

void ShowInformation(const QString& text) {
    showCaptioned(text, Dialogs::Icon::Information);
}
