#include "archive/f_note.h"
#include "archive/dialogstyle.h"
#include "archive/tradingnotes.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/editedfields.h"
#include "core/fonts.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/quotechanges.h"
#include "core/names.h"
#include "core/securityparams.h"
#include "core/statement.h"
#include "core/windowregistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
QComboBox* wordBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(
        QStringLiteral("Scelta del tipo di Operatività su questo Titolo (digitazione delle nuove voci)"));
    return box;
}

QPlainTextEdit* noteBox(QWidget* parent, const char* name) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next field, as in every form, rather than typing a tab into the note.
    box->setTabChangesFocus(true);
    box->setFont(ProgramFont(8.25)); // regular said outright, or the dialog's bold face is inherited
    return box;
}

// Refuses what would take a note past the limit: the end of an insertion is dropped.
void LimitTyping(QPlainTextEdit* box) {
    QTextDocument* doc = box->document();
    QObject::connect(doc, &QTextDocument::contentsChange, box, [doc](int position, int removed, int added) {
        const int length = doc->characterCount() - 1; // without the closing paragraph mark
        if (added <= removed || length <= TradingNoteLimit)
            return;
        const int before = length - added + removed;
        const int excess = length - std::max(before, TradingNoteLimit);
        QTextCursor c(doc);
        c.setPosition(position + added - excess);
        c.setPosition(position + added, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
}

QGroupBox* frame(QWidget* parent, const QString& caption, QComboBox* words, QPlainTextEdit* note) {
    auto* box = new QGroupBox(caption, parent);
    box->setStyleSheet(QStringLiteral("QGroupBox { color: #800000; }"));
    auto* form = new QFormLayout(box);
    form->addRow(DarkBlueLabel(QStringLiteral("Operatività:"), box), words);
    form->addRow(DarkBlueLabel(QStringLiteral("Note:"), box), note);
    return box;
}
} // namespace

f_note::f_note(QWidget* parent) : QDialog(parent) {
    SetUpButtonsOnlyDialog(this, Names::TradingNotes, QStringLiteral("Inserimento Annotazioni per il Trading ..."));

    combo1 = wordBox(this, "combo1");
    t_noteb = noteBox(this, "t_noteb");
    combo2 = wordBox(this, "combo2");
    t_notel = noteBox(this, "t_notel");
    QHBoxLayout* buttons =
        DialogButtonRow(this, {{&cmdChiudi, QStringLiteral("&Chiudi"),
                                QStringLiteral("Salvataggio delle modifiche ed uscita"), true, "cmdChiudi"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame(this, QStringLiteral("Analisi di Breve Periodo:"), combo1, t_noteb));
    layout->addWidget(frame(this, QStringLiteral("Analisi di Lungo Periodo:"), combo2, t_notel));
    layout->addLayout(buttons);
    setFixedSize(460, 420);

    connect(cmdChiudi, &QPushButton::clicked, this, &f_note::cmdChiudi_Click);
    Form_Load();
    LimitTyping(t_noteb);
    LimitTyping(t_notel);
}

void f_note::Form_Load() {
    const QStringList words = OperativityWords();
    combo1->addItems(words);
    combo2->addItems(words);
    combo1->setCurrentIndex(-1);
    combo2->setCurrentIndex(-1);
    const LoadedTradingNotes loaded = LoadTradingNotes(DataDatabase(), MManager::CurrentSecurityRN);
    if (!loaded.result) {
        // Empty boxes would pass for the stored notes, and "Chiudi" would store over them.
        RefuseWindowLoad(this, QStringLiteral("le note di trading del titolo"), loaded.result.error());
        return;
    }
    if (!loaded.notes) {
        if (MManager::CurrentSecurityRN == 0)
            return; // not archived: the boxes stay empty and nothing is stored
        // Another copy deleted it: what would be typed here could not be kept, so the window does not
        // open, and says why, by the name its opener read (the chart keeps its parameters loaded).
        ChooserSecurityGone();
        const QString nome = MManager::SecurityParams.RN == MManager::CurrentSecurityRN
                                 ? MManager::SecurityParams.Nome.simplified()
                                 : QString();
        RefuseWindowLoad(this, QStringLiteral("le note di trading del titolo"),
                         nome.isEmpty() ? SecurityNotStoredFailure()
                                        : QStringLiteral("il titolo %1 non è più nell'archivio").arg(nome));
        return;
    }
    rn_ = MManager::CurrentSecurityRN;
    nome_ = loaded.nome;
    read_ = loaded.read;
    const std::array<QString, 4> texts = TradingNoteTexts(*loaded.notes);
    for (size_t i = 0; i < texts.size(); ++i)
        setNoteText(i, texts[i]);
    shown_ = typedNotes();
}

void f_note::setNoteText(size_t i, const QString& text) {
    switch (i) {
    case 0:
        combo1->setEditText(text);
        break;
    case 1:
        t_noteb->setPlainText(text);
        break;
    case 2:
        combo2->setEditText(text);
        break;
    default:
        t_notel->setPlainText(text);
    }
}

TradingNotes f_note::typedNotes() const {
    return {combo1->currentText(), t_noteb->toPlainText(), combo2->currentText(), t_notel->toPlainText()};
}

void f_note::cmdChiudi_Click() {
    if (!rn_) {
        done(QDialog::Accepted); // not archived: nothing to store
        return;
    }
    // Closing stores the fields typed, trimmed, an empty one as one blank; the others as the file holds
    // them now, another copy's changes among them, so formed.
    static const std::array<QString, 4> labels = {
        QStringLiteral("Operatività (Analisi di Breve Periodo)"), QStringLiteral("Note (Analisi di Breve Periodo)"),
        QStringLiteral("Operatività (Analisi di Lungo Periodo)"), QStringLiteral("Note (Analisi di Lungo Periodo)")};
    const TradingNotes typed = typedNotes();
    const std::array<QString, 4> texts = TradingNoteTexts(typed), shown = TradingNoteTexts(shown_);
    QList<EditedField> fields;
    for (size_t i = 0; i < texts.size(); ++i)
        fields << EditedField{QLatin1String(TradingNoteColumns[i]), labels[i], read_.value(static_cast<int>(i)),
                              texts[i] != shown[i] ? std::optional<QVariant>(ValueOrSpace(texts[i])) : std::nullopt,
                              texts[i], ValueOrSpace};
    const EditedFieldsStore edit = StoreEditedFields(DataDatabase(), QStringLiteral("Titoli"), *rn_, fields, true);
    const Result& r = edit.result;
    const QString security = nome_.isEmpty() ? QStringLiteral("il titolo") : QStringLiteral("il titolo %1").arg(nome_);
    if (IsRecordGone(r)) {
        // Another copy deleted the security: there is nothing left to keep the notes in.
        ChooserSecurityGone();
        ShowError(RecordGoneText(security, QStringLiteral("le note di trading non sono state memorizzate")));
        AnnounceChangeFound(this, true); // the windows on it, or walking the archive, learn it too
    } else if (!r) {
        const QString what = nome_.isEmpty() ? QStringLiteral("le note di trading del titolo")
                                             : QStringLiteral("le note di trading di %1").arg(nome_);
        if (typed != shown_) {
            // What was typed stays, for another try once the file is free, or to be copied.
            ShowError(StoreRefusedText(what, r.error(), true));
            return;
        }
        // Nothing typed: the file holds the notes as shown, and a window only looked at must not be
        // kept open by the file. Another copy's lock needs no word; another failure is said once.
        if (r.error() != LockRefusalText())
            ShowError(StoreRefusedText(what, r.error()));
    } else if (!edit.stored()) {
        // Another copy changed a note typed here too: the window stays, showing it as stored now.
        read_ = edit.now;
        for (size_t i = 0; i < texts.size(); ++i)
            setNoteText(i, edit.now[static_cast<int>(i)].toString());
        shown_ = typedNotes();
        for (size_t i = 0; i < texts.size(); ++i)
            if (!edit.showsStored(fields, static_cast<int>(i)))
                setNoteText(i, texts[i]);
        ShowError(ChangedMeanwhileText(security, fields, edit.clashes));
        return;
    }
    done(QDialog::Accepted);
}
