#pragma once
// The frame of the windows that show one record of a table at a time (the securities archive, the
// portfolio archive): a child of the frame with a close and a minimise box, gone when closed, its
// open flag set while shown; the record buttons "&Nuovo", "&Elimina" and "&Aggiorna" at the head
// of its button row; its text fields "txtFields" + index; and the record rules of RecordCursor
// behind the buttons and the navigation bar. A member gives its controls, its store and its delete.

#include "archive/recordcursor.h"
#include "core/dialogbuttons.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// A text field: the box "txtFields" + index of the window's array, with the longest text its
// column takes, its caption and its tip.
struct RecordFieldRow {
    int index;
    int maxLength;
    const char* label;
    const char* tip;
};
QLineEdit* RecordFieldBox(const RecordFieldRow& row, QWidget* parent);
// The label a form shows beside the field, without its colon and with its blanks folded, as a message
// names the field; empty when the field stands in no form.
QString FormLabelOf(QWidget* field);

class RecordWindow : public QWidget {
    Q_OBJECT
public:
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdUpdate = nullptr;

    // An empty card past the last record, the first field focused; the record on screen is
    // stored first, and a refused store keeps it.
    void cmdAdd_Click();
    virtual void cmdUpdate_Click() = 0;
    virtual void cmdDelete_Click() = 0;

    // Moves to a record (0 first), storing the record on screen first; stays when that is refused.
    bool moveTo(int row) { return cursor_.moveTo(row); }
    int currentRow() const { return cursor_.row(); }
    int recordCount() const { return cursor_.count(); }
    // The RN of the record on screen; 0 for none or a new one.
    qint32 currentRN() const { return cursor_.currentKey(); }

protected:
    RecordWindow(QLatin1String name, const QString& title, QWidget* parent);
    // The button row: the record buttons, wired, then the member's own.
    QHBoxLayout* recordButtonRow(std::initializer_list<DialogButton> more);
    // As the window closes: the record on screen stored when changed; when the store is refused, whether
    // the user gives up what was typed (else the window stays open with it); with nothing typed left (a
    // field another copy changed too, now shown as stored), the window stays.
    bool settleOnClose();
    // Puts the record rules behind the navigation bar and shows the first record; false when the
    // keys could not be read.
    bool startRecords(RecordNavigator* bar, RecordCursorHooks hooks);

    RecordCursor cursor_;
};
