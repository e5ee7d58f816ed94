#pragma once
// Small services every window uses: confirmations, the busy state of long
// operations, and the cleaning of values before storing or converting them.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QEvent;
class QSettings;
class QUrl;
class QWidget;

// "Sei Sicuro ???" Yes/No boxes; true only for Yes.
bool ConfirmDefaultYes(const QString& prompt);
bool ConfirmDefaultNo(const QString& prompt);

// The text of the main window's first status panel; nothing without a main window.
void ShowStatus(const QString& text);

// Long operations: busy pointer, progress 0 and the step text in the first panel.
void BeginBusy(const QString& text);
// The active portfolio's text back in the first panel, progress 100 then 0, default pointer.
void EndBusy();
// Shows the text and pauses until the clock's second changes (at most one second),
// handling no user input meanwhile.
void ShowStatusPause(const QString& text);
// Sets the progress bar (0 to 100) when the main window exists.
void SetProgress(int value);
// The progress bar as busy, with no length, until the next SetProgress.
void SetProgressBusy();
// The first panel's text for the active portfolio: none while its manager is empty.
QString ActivePortfolioStatusText();
// The first panel's texts for a portfolio just opened (shown also without a manager) and for none.
QString PortfolioStatusText(const QString& name, const QString& manager);
QString NoPortfolioStatusText();

// Ends a long operation on every way out of a scope; clears the global busy flag it set.
class BusyScope {
public:
    explicit BusyScope(const QString& text);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    // False when another long operation was already running: the caller should not start.
    bool acquired() const { return acquired_; }

private:
    bool acquired_ = false;
};

// True for the mouse release that ends a press begun before the long operation now running: it
// reaches its widget so that the press ends (a button comes up without a click), but the
// program's own handling of a release (a tool's click, a step to another record, a tip) must not
// run for it.
bool EndsPressBegunBefore(const QEvent* e);
// A window's work on becoming active. Outside work on the data connection (core/datawork.h) it
// runs at once; an activation during work changes nothing then, and the work runs once the work
// has ended, if the window is still active (else its next activation brings it).
void RunActivationWork(QWidget* window, std::function<void()> work);

// While one lives, input is refused in the window that is modal now too: a wait inside that
// window's own work (another copy's lock) must not let it start the same work again. A window
// made modal later (a message shown meanwhile) takes its input, so it can always be answered.
class ModalInputHold {
public:
    ModalInputHold();
    ~ModalInputHold();
    ModalInputHold(const ModalInputHold&) = delete;
    ModalInputHold& operator=(const ModalInputHold&) = delete;

private:
    QPointer<QWidget> modal_;
};

// Input refused as in the busy state, without starting a long operation: a wait outside any
// operation. What was pressed meanwhile is refused as the scope ends.
class InputRefusedScope {
public:
    InputRefusedScope();
    ~InputRefusedScope();
    InputRefusedScope(const InputRefusedScope&) = delete;
    InputRefusedScope& operator=(const InputRefusedScope&) = delete;
};

// Lets the event loop run during a long operation, at most every 50 ms (TurnEvents, core/datawork.h).
void ProcessEventsThrottled();

// A text trimmed of blanks; empty text or Null becomes one blank; other values unchanged.
QVariant ValueOrSpace(const QVariant& value);
// A Null replaced by the default of its kind: 0 "", 1 the integer 0, 2 the date 01/01/1901.
QVariant NullToDefault(const QVariant& value, int kind);
// The text without double quotes, apostrophes, "L", blanks, commas, semicolons and "%".
QString CleanNumberText(const QString& text);

// The per-user settings store "Velantis/Velantis" (an INI file in the user's configuration
// folder): the main window's position, the path of a system information program.
QSettings UserSettingsStore();

// Qt toolbars are already flat; kept so callers read as the rest of the program.
void MakeToolbarFlat(QWidget* toolbar);

// A message box titled MainCaption with the critical icon and OK: the refusal of a command.
void ShowRefusal(const QString& text);
// "Errore:" with the failure's description, titled MainCaption.
void ShowError(const QString& description);
// The numbers the grids give their own refusals, written before the description
// ("13 Tipo non corrispondente: ...").
inline constexpr int TypeMismatchNumber = 13;
inline constexpr int UnknownColumnNumber = 3265;
// "Errore:" before a failure's text: straight before one of those numbers ("Errore:13 Tipo ..."), a
// blank before words, a name that starts with a digit among them ("Errore: 3D Resources Ltd ...").
QString ErrorBoxText(const QString& text);
// Opens a document or a web or mail address through the desktop; a missing file, or one the
// desktop cannot open, is reported naming the file or the address, and the desktop's opener when
// that is what is not installed.
void OpenInDesktop(const QUrl& url);

// What an input box asking for a number gave: Cancel, an empty answer, a number, or text that is
// no number, which the user was already told about.
struct NumberAnswer {
    enum Kind { Cancelled, Empty, Number, Refused };
    Kind kind = Cancelled;
    double value = 0; // the number, 0 otherwise
};
// Reads the answer (nullopt for Cancel) by ReadTypedNumber. Text that is no number is refused
// with a message that quotes it and asks for `expected` ("il numero delle Quote da acquistare,
// ad esempio 12,5"); the caller then stores nothing.
NumberAnswer ReadNumberAnswer(const std::optional<QString>& answer, const QString& expected);
// A message box titled MainCaption with the information icon and OK.
void ShowInformation(const QString& text);
