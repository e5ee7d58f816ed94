#pragma once
// The trading notes of the security MManager::CurrentSecurityRN. "&Chiudi" is the only way out
// and stores the four fields, those not typed as the file holds them now; a refused store keeps the
// window open with what was typed, and closes it when nothing was. A note another copy changed too
// since the window read it is told, shown as stored, and stored by the next "&Chiudi" when typed again. With no security (0) it opens empty and stores nothing; a security that
// another copy deleted does not open, saying so, and one deleted while it is open closes it, saying
// that the notes were not stored. Notes that cannot be read do not open.

#include <optional>
#include <QDialog>
#include "archive/tradingnotes.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class f_note : public QDialog {
    Q_OBJECT
public:
    explicit f_note(QWidget* parent = nullptr);

    QComboBox* combo1 = nullptr;
    QPlainTextEdit* t_noteb = nullptr;
    QComboBox* combo2 = nullptr;
    QPlainTextEdit* t_notel = nullptr;
    QPushButton* cmdChiudi = nullptr;

    void cmdChiudi_Click();

public Q_SLOTS:
    void reject() override {} // only "&Chiudi" closes it

private:
    void Form_Load();
    TradingNotes typedNotes() const;
    void setNoteText(size_t i, const QString& text); // field i of TradingNoteColumns
    std::optional<qint32> rn_; // the security's row, when found
    TradingNotes shown_;       // the notes as read, to tell whether the user typed
    QVariantList read_;        // the four fields as stored then, to tell whether another copy changed them
    QString nome_;             // its name, for the messages
};
