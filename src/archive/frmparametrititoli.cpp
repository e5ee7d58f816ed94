/*
 * Edits the analysis, trading-system and alarm parameters of one Titoli row at a time, with a
 * navigation bar over every security in RN order. The constructor builds the boxes, reads the RN
 * and Nome list with readRows, and shows the row of MManager::CurrentSecurityRN through showRow,
 * which reads the row and hands it to fillRow. fillRow records both the values read (shown_) and
 * the controls' texts (shownControls_), and saveRow compares the controls against those texts to
 * find which boxes the user changed. Moving, closing and the optimiser and results buttons store
 * first with saveRow; a row another copy deleted goes through dropGoneRow. The three side buttons
 * point MManager::CurrentSecurityRN at the row on screen only while their window runs, and
 * closeEditor reloads MManager::SecurityParams for the opener's security.
 */
#include "archive/frmparametrititoli.h"
#include "archive/datagrid.h"
#include "archive/dialogstyle.h"
#include "archive/parameterrow.h"
#include "archive/recordnavigator.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/editedfields.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/quotechanges.h"
#include "core/names.h"
#include "core/numbertext.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// Stays the title when no row is shown or the row shown lacks a Nome or a Paniere.
const char kDesignedCaption[] = "Impostazione Parametri del Titolo ...";

// Asks CommandTipAllows for each id in turn and stops at the first refusal, so later tips are not
// asked; an empty list gives true.
bool tipsAllow(std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        if (!CommandTipAllows(2, QLatin1String(id)))
            return false;
    return true;
}
} // namespace

frmParametriTitoli::frmParametriTitoli(QWidget* parent) : QDialog(parent) {
    setObjectName(QLatin1String(Names::SecurityParamsEditor));
    setWindowTitle(QLatin1String(kDesignedCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    TrackWindowOpen(this, MManager::ChildWindowOpen);

    // The check boxes the bindings name, and the equity-line box (4), which has no column.
    QList<int> checks = {4};
    // Only slot 4 and the Check bindings get a box, so every other chkFields slot stays null; each
    // fixed slot used below (0, 1, 2, 3, 5, 6, 7, 8, 9, 14, 18, 20, 21) relies on a Check binding
    // with that index.
    for (const ParameterBinding& b : ParameterBindings())
        if (b.kind == ParameterBinding::Check)
            checks << b.index;
    for (int i : checks) {
        chkFields[i] = new QCheckBox(this);
        chkFields[i]->setObjectName(QStringLiteral("chkFields%1").arg(i));
    }
    // Every text slot gets a box, capped at 70 pixels, before the tables below place them by
    // index.
    for (int i = 0; i < static_cast<int>(txtFields.size()); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields%1").arg(i));
        txtFields[i]->setMaximumWidth(70);
    }
    combo1 = new QComboBox(this);
    combo1->setObjectName(QStringLiteral("combo1"));
    // Editable, so setControlText can show a stored name that is not among the items; NoInsert
    // keeps typed text out of the list.
    combo1->setEditable(true);
    combo1->setInsertPolicy(QComboBox::NoInsert);
    combo1->setToolTip(QStringLiteral("Impostazione dell'Indicatore da visualizzare di default per questo Titolo"));
    chkFields[7]->setToolTip(QStringLiteral("Attiva o Disattiva la segnalazione per il Trading"));
    chkFields[14]->setToolTip(QStringLiteral("Attiva o disattiva il Trading System Primario"));
    chkFields[2]->setToolTip(QStringLiteral("Attiva o disattiva il Trading System Secondario"));

    // "Parametri Principali e Indicatori:"
    auto* main = new QGroupBox(QStringLiteral("Parametri Principali e Indicatori:"), this);
    main->setStyleSheet(QStringLiteral("QGroupBox { color: #800000; } QLineEdit { background: #e0ffff; }"));
    auto* grid = new QGridLayout(main);
    struct IndicatorRow {
        const char* caption;
        const char* first;
        QWidget* firstBox;
        const char* second;
        QWidget* secondBox;
    };
    const QString base = QStringLiteral("Giorni Base:");
    // Each row: caption, first label and box, and an optional second label and box; a null second
    // leaves grid columns 3 and 4 of that line empty.
    const IndicatorRow indicatorRows[] = {
        {"Media Mobile 1:", "Attivazione:", chkFields[1], "Giorni Base:", txtFields[0]},
        {"Media Mobile 2:", "Attivazione:", chkFields[3], "Giorni Base:", txtFields[2]},
        {"Media Mobile 3:", "Attivazione:", chkFields[5], "Giorni Base:", txtFields[4]},
        {"RSI:", "Giorni Base:", txtFields[6], "Giorni Media Mobile:", txtFields[7]},
        {"ROC:", "Giorni Base:", txtFields[9], "Giorni Media Mobile:", txtFields[10]},
        {"MACD:", "Giorni Media Mobile:", txtFields[11], nullptr, nullptr},
        {"Pista Ciclica:", "Giorni Base:", txtFields[12], "Giorni Media Mobile:", txtFields[13]},
        {"Stocastico:", "Giorni Base:", txtFields[17], "Giorni Media Mobile:", txtFields[21]},
        {"OBV:", "Giorni Media Mobile:", txtFields[23], nullptr, nullptr},
        {"Volatilità Storica:", "Giorni Base:", txtFields[29], "Giorni Media Mobile:", txtFields[28]},
        {"Bollinger Bands:", "Giorni Base:", txtFields[25], "Num. Deviazioni Std:", txtFields[26]},
        {"Volume:", "Giorni Media Mobile:", txtFields[16], nullptr, nullptr},
    };
    int line = 0;
    for (const IndicatorRow& r : indicatorRows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption), main), line, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(r.first), main), line, 1);
        grid->addWidget(r.firstBox, line, 2);
        if (r.second) {
            grid->addWidget(new QLabel(QString::fromUtf8(r.second), main), line, 3);
            grid->addWidget(r.secondBox, line, 4);
        }
        ++line;
    }
    auto* flags = new QHBoxLayout;
    flags->addWidget(new QLabel(QStringLiteral("Flag per il Trading:"), main));
    flags->addWidget(chkFields[7]);
    flags->addWidget(new QLabel(QStringLiteral("Equity Line Cumulativa:"), main));
    flags->addWidget(chkFields[4]);
    flags->addWidget(new QLabel(QStringLiteral("Indicatore Preferito:"), main));
    flags->addWidget(combo1, 1);
    // Spans all five columns under the indicators; combo1 takes the stretch.
    grid->addLayout(flags, line, 0, 1, 5);

    // "Gestione degli Allarmi:"
    auto* alarms = new QGroupBox(QStringLiteral("Gestione degli Allarmi:"), this);
    alarms->setStyleSheet(QStringLiteral("QGroupBox { color: #800000; } QLabel { color: #000080; }"));
    auto* alarmForm = new QFormLayout(alarms);
    imposta = new QPushButton(QStringLiteral("&Imposta SL e TP del Titolo"), alarms);
    imposta->setObjectName(QStringLiteral("imposta"));
    alarmForm->addRow(imposta);
    // Captions paired with chkFields slots; each pair becomes one form row in the order listed.
    const std::pair<const char*, int> alarmRows[] = {{"Stop Loss:", 20},
                                                     {"Take Profit:", 21},
                                                     {"Perforazione Trendline al Rialzo:", 9},
                                                     {"Perforazione Trendline al Ribasso:", 8},
                                                     {"TS Primario:", 18},
                                                     {"TS Secondario:", 6}};
    for (const auto& [caption, index] : alarmRows)
        alarmForm->addRow(QString::fromUtf8(caption), chkFields[index]);

    // "Trading Systems Primario:"
    auto* primary = new QGroupBox(QStringLiteral("Trading Systems Primario:"), this);
    primary->setStyleSheet(QStringLiteral("QGroupBox { color: #000080; } QLineEdit { background: #ffe0c0; }"));
    auto* primaryLayout = new QVBoxLayout(primary);
    chkFields[14]->setText(QStringLiteral("Attiva il Trading Systems"));
    chkFields[0]->setText(
        QStringLiteral("Sistema Combinato RSI e ROC  (o in alternativa un Sistema sull'Incrocio di 2 Medie Mobili)"));
    primaryLayout->addWidget(chkFields[14]);
    primaryLayout->addWidget(chkFields[0]);
    auto* sides = new QHBoxLayout;
    // side stores the group box in rsiRocSide or averagesSide, which setSides later enables or
    // disables; the numbers are txtFields slots.
    sides->addWidget(side(QStringLiteral("Sistema su RSI/ROC:"), &rsiRocSide,
                          {{"Giorni Base RSI:", 1}, {"Soglia RSI per TS Principale:", 8}, {"Giorni Base ROC:", 5},
                           {"Giorni Media Mobile ROC:", 14}}));
    sides->addWidget(side(QStringLiteral("Sistema su MM:"), &averagesSide,
                          {{"Giorni Media Mobile 1:", 15}, {"Giorni Media Mobile 2:", 18}}));
    primaryLayout->addLayout(sides);
    consulta = new QPushButton(QStringLiteral("&Consulta i Dati già Elaborati"), primary);
    consulta->setObjectName(QStringLiteral("consulta"));
    consulta->setToolTip(QStringLiteral("Apri la Griglia dei Risultati Migliori"));
    elabora = new QPushButton(QStringLiteral("&Elabora con Algororitmo Genetico"), primary);
    elabora->setObjectName(QStringLiteral("elabora"));
    elabora->setToolTip(QStringLiteral("Apri la Finestra per l'Ottimizzazione dei Parametri"));
    primaryLayout->addWidget(consulta);
    primaryLayout->addWidget(SmallNote(QStringLiteral("Premendo questo tasto si accederà alla lista dei Migliori "
                                                      "Parametri elaborati precedentemente dall'Algoritmo Genetico ..."),
                                       primary));
    primaryLayout->addWidget(elabora);
    primaryLayout->addWidget(SmallNote(QStringLiteral("Premendo questo tasto si accederà alla finestra dove Calcolare "
                                                      "i Parametri Migliori con l'Algoritmo Genetico ..."),
                                       primary));

    // "Trading Systems Secondario:"
    auto* secondary = new QGroupBox(QStringLiteral("Trading Systems Secondario:"), this);
    secondary->setStyleSheet(QStringLiteral("QGroupBox { color: #008000; } QLineEdit { background: #e0ffe0; }"));
    auto* secondaryForm = new QFormLayout(secondary);
    chkFields[2]->setText(QStringLiteral("Attiva il Trading Systems"));
    secondaryForm->addRow(chkFields[2]);
    secondaryForm->addRow(new QLabel(QStringLiteral("Soglia % rispetto Min/Max:"), secondary));
    const std::pair<const char*, int> thresholds[] = {{"RSI:", 24}, {"ROC:", 3},         {"MACD:", 19},
                                                      {"PC:", 20},  {"Stocastico:", 27}, {"Obv:", 22}};
    for (const auto& [caption, index] : thresholds)
        secondaryForm->addRow(QLatin1String(caption), txtFields[index]);

    navigator = new RecordNavigator(this);
    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&cmdChiudi, QStringLiteral("&Chiudi"), QStringLiteral("Salvataggio dei Parametri ed uscita"), true,
                "cmdChiudi"}},
        navigator);
    auto* layout = new QGridLayout(this);
    layout->addWidget(main, 0, 0);
    layout->addWidget(alarms, 0, 1);
    layout->addWidget(primary, 1, 0);
    layout->addWidget(secondary, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);

    // Form_Load.
    chkFields[4]->setChecked(MManager::CumulativeEquityFlag != 0);
    chkFields[7]->setChecked(MManager::SecurityParams.FlagTrading != 0);
    combo1->addItems({QStringLiteral("RSI"), QStringLiteral("ROC"), QStringLiteral("MACD"),
                      QStringLiteral("Pista Ciclica"), QStringLiteral("Stocastico"), QStringLiteral("OBV"),
                      QString::fromUtf8("Volatilità Storica")});
    {
        // One wait for the whole load; boxes of a row that could not be read would pass for its values.
        const LockRefusalScope load;
        // Stays empty when the list is read; any text in it afterwards means the load is refused.
        QString failure;
        readRows(&failure);
        // -1 when CurrentSecurityRN is not in the list (0, say, or a failed read that left rows_
        // empty); showRow(-1) then clears the boxes and leaves row_ at -1, which disables the
        // buttons below.
        const int row = static_cast<int>(rows_.indexOf(MManager::CurrentSecurityRN));
        // With || the row is not read at all once the list failed.
        if (!failure.isEmpty() || !showRow(row, &failure)) {
            RefuseWindowLoad(this, parametersOf(row), failure);
            // Returns before any signal is connected, so none of the handlers below runs for a
            // window whose load was refused.
            return;
        }
    }
    // Taken after the row is shown: the fallback closeEditor puts back when SecurityParams cannot
    // be loaded again.
    openersParams_ = MManager::SecurityParams;
    // Both columns must be non-null; a row missing either keeps kDesignedCaption.
    if (shown_ && !shown_->value(QStringLiteral("Nome")).isNull() && !shown_->value(QStringLiteral("Paniere")).isNull())
        setWindowTitle(QStringLiteral("Impostazione Parametri del Titolo:  ") + shown_->value(QStringLiteral("Nome")).toString() +
                       QStringLiteral("  [") + shown_->value(QStringLiteral("Paniere")).toString() + QLatin1Char(']'));
    FitCaption(this);

    // A click flips which side frame is enabled, as fillRow does after each read.
    connect(chkFields[0], &QCheckBox::clicked, this, &frmParametriTitoli::setSides);
    connect(chkFields[4], &QCheckBox::clicked, this, [this](bool checked) {
        // A result other than -1 undoes the click: the box is set back from the global flag, which
        // keeps its value.
        if (ShowCommandTip(2, QStringLiteral("04.01.01.02")) != -1) {
            chkFields[4]->setChecked(MManager::CumulativeEquityFlag != 0);
            return;
        }
        MManager::CumulativeEquityFlag = checked ? 1 : 0;
    });
    // The trading flag goes into SecurityParams at the click, without waiting for a save, and the
    // chooser is discarded each time.
    connect(chkFields[7], &QCheckBox::clicked, this, [](bool checked) {
        MManager::SecurityParams.FlagTrading = checked ? 1 : 0;
        DiscardSecurityChooser();
    });
    connect(cmdChiudi, &QPushButton::clicked, this, &frmParametriTitoli::cmdChiudi_Click);
    connect(elabora, &QPushButton::clicked, this, &frmParametriTitoli::elabora_Click);
    connect(consulta, &QPushButton::clicked, this, &frmParametriTitoli::consulta_Click);
    connect(imposta, &QPushButton::clicked, this, &frmParametriTitoli::imposta_Click);
    connect(navigator, &RecordNavigator::moveRequested, this, &frmParametriTitoli::moveTo);
    // Each button is enabled only if its window is registered; the row check below can only
    // disable them further.
    elabora->setEnabled(WindowRegistry::hasWindow(QStringLiteral("frmGenetico")));
    consulta->setEnabled(WindowRegistry::hasWindow(QStringLiteral("frmDataGrid")));
    imposta->setEnabled(WindowRegistry::hasWindow(QStringLiteral("f_gridsl")));
    if (row_ < 0) {
        // A security that is not archived: nothing to edit or to store.
        for (QWidget* w : std::initializer_list<QWidget*>{elabora, consulta, imposta, navigator})
            w->setEnabled(false);
    }
    // The callback fills the boxes of the primary system SecurityParams.TipoTSPr selects: nonzero
    // the four RSI/ROC boxes 1, 8, 5, 14, zero the two average boxes 15 and 18. Extra values are
    // ignored, fewer fill only the leading boxes, and each is rounded to a whole number, e.g. 13.6
    // shown as "14".
    InstallPrimarySystemBoxes(this, [this](const QList<double>& values) {
        const QList<int> boxes = MManager::SecurityParams.TipoTSPr != 0 ? QList<int>{1, 8, 5, 14} : QList<int>{15, 18};
        for (int i = 0; i < boxes.size() && i < values.size(); ++i)
            txtFields[boxes[i]]->setText(QString::number(std::nearbyint(values[i]), 'f', 0));
    });
}

// Returns the same box it stores through `box`, so the caller can lay it out and keep it for
// setSides.
QWidget* frmParametriTitoli::side(const QString& caption, QGroupBox** box,
                                  std::initializer_list<std::pair<const char*, int>> rows) {
    *box = new QGroupBox(caption, this);
    auto* form = new QFormLayout(*box);
    for (const auto& [label, index] : rows)
        form->addRow(QString::fromUtf8(label), txtFields[index]);
    return *box;
}

// Exactly one of the two side frames is enabled at any time.
void frmParametriTitoli::setSides() {
    // Frame, boxes and labels change together: a disabled frame disables what it holds.
    rsiRocSide->setEnabled(chkFields[0]->isChecked());
    averagesSide->setEnabled(!chkFields[0]->isChecked());
}

// 0 when no row is shown (row_ -1) or row_ is past the list; saveRow treats 0 as nothing to store.
qint32 frmParametriTitoli::shownRN() const {
    return row_ >= 0 && row_ < rows_.size() ? rows_[row_] : 0;
}

// An out-of-range place or a blank name gives the generic wording; names_ were trimmed by
// readRows.
QString frmParametriTitoli::parametersOf(int row) const {
    const QString nome = row >= 0 && row < names_.size() ? names_[row] : QString();
    return nome.isEmpty() ? QStringLiteral("i parametri del titolo") : QStringLiteral("i parametri di %1").arg(nome);
}

// `failure` must arrive empty: any text in it counts as a refused read. A place outside the list
// reads nothing and clears the boxes.
bool frmParametriTitoli::showRow(int row, QString* failure) {
    // Read first: a row that cannot be read leaves the boxes, the bar and the row as they were.
    const qint32 rn = row >= 0 && row < rows_.size() ? rows_[row] : 0;
    const std::optional<QVariantMap> values = rn != 0 ? ReadParameterRow(DataDatabase(), rn, failure) : std::nullopt;
    if (!failure->isEmpty())
        return false;
    row_ = row;
    fillRow(values);
    navigator->showPosition(row_, static_cast<int>(rows_.size()));
    return true;
}

void frmParametriTitoli::fillRow(const std::optional<QVariantMap>& values) {
    // A column missing from the map reads as a null QVariant, the same as no row at all.
    shown_ = values;
    for (const ParameterBinding& b : ParameterBindings()) {
        const QVariant v = values ? values->value(QLatin1String(b.column)) : QVariant();
        switch (b.kind) {
        case ParameterBinding::Check:
            // Any nonzero integer, e.g. the -1 saveRow stores, shows as "1"; the text matches what
            // controlTexts gives for the box.
            setControlText(b, QString::number(v.toInt() != 0));
            break;
        // A null column shows an empty box; whole bindings show the value's own text.
        case ParameterBinding::Text:
            // A single shown with the digits it holds, not its double's tail.
            setControlText(b, v.isNull() ? QString() : b.whole ? v.toString() : SingleText(float(v.toDouble()), QLocale::c()));
            break;
        case ParameterBinding::Combo:
            setControlText(b, v.toString());
            break;
        }
    }
    setSides();
    // Taken after every box and setSides are set, so controlTexts equals it until the user edits
    // something.
    shownControls_ = controlTexts();
}

// Only the exact text "1" checks a box; anything else unchecks it. Every Combo binding goes to
// combo1, whatever its index.
void frmParametriTitoli::setControlText(const ParameterBinding& b, const QString& text) {
    switch (b.kind) {
    case ParameterBinding::Check:
        chkFields[b.index]->setChecked(text == QLatin1String("1"));
        break;
    case ParameterBinding::Combo:
        combo1->setEditText(text);
        break;
    case ParameterBinding::Text:
        txtFields[b.index]->setText(text);
        break;
    }
}

// One entry per binding in ParameterBindings order, so index i lines up with shownControls_ and
// with bindings in saveRow.
QStringList frmParametriTitoli::controlTexts() const {
    QStringList out;
    for (const ParameterBinding& b : ParameterBindings()) {
        switch (b.kind) {
        case ParameterBinding::Check:
            out << QString::number(chkFields[b.index]->isChecked());
            break;
        case ParameterBinding::Combo:
            out << combo1->currentText();
            break;
        case ParameterBinding::Text:
            out << txtFields[b.index]->text();
            break;
        }
    }
    return out;
}

// rows_ and names_ are replaced only on success; a failed query keeps the previous lists, which
// dropGoneRow relies on when it cuts out the gone place itself.
bool frmParametriTitoli::readRows(QString* failure) {
    QSqlQuery q(DataDatabase());
    if (!q.exec(QStringLiteral("SELECT RN, Nome FROM Titoli ORDER BY RN"))) {
        *failure = StatementErrorText(q.lastError());
        return false;
    }
    QList<qint32> rows;
    QStringList names;
    while (q.next()) {
        // Read by position: RN in column 0, Nome in 1; names are trimmed so an all-blank name
        // counts as empty in parametersOf.
        rows << q.value(0).toInt();
        names << q.value(1).toString().trimmed();
    }
    rows_ = std::move(rows);
    names_ = std::move(names);
    return true;
}

frmParametriTitoli::Saved frmParametriTitoli::saveRow(bool always, bool closing) {
    const qint32 rn = shownRN();
    const bool untouched = controlTexts() == shownControls_;
    // A move or the close box stores only what the user changed: another copy's lock must not keep an
    // editor that was only looked at from moving or closing.
    if (rn == 0 || (!always && untouched))
        return Saved::Stored;
    // Refused: what was typed stays, and the user is told; an editor only looked at closes without a
    // word when the file is merely held by another copy.
    const auto refused = [&](const QString& failure) {
        lastRefusal_ = failure;
        if (!(closing && untouched && failure == LockRefusalText()))
            ShowDataError(StoreRefusedText(parametersOf(row_), failure, true));
        return Saved::Refused;
    };
    // The row as stored judges an emptied box; a row that cannot be read is not written either.
    QString failure;
    const std::optional<QVariantMap> stored = ReadParameterRow(DataDatabase(), rn, &failure);
    if (!failure.isEmpty())
        return refused(failure);
    // No failure and no values: the key no longer exists, and the editor handles it as a deletion
    // by another copy.
    if (!stored) {
        dropGoneRow();
        return Saved::Gone;
    }
    // The boxes the user changed are stored, against the row as read; the others as the file holds
    // them now, another copy's changes among them.
    const QStringList controls = controlTexts();
    const QList<ParameterBinding>& bindings = ParameterBindings();
    QList<EditedField> fields;
    for (int i = 0; i < bindings.size(); ++i) {
        const ParameterBinding& b = bindings[i];
        const QString column = QLatin1String(b.column);
        std::optional<QVariant> value;
        // Only a control whose text differs from shownControls_ gets a value; the rest carry
        // nullopt.
        if (controls[i] != shownControls_[i]) {
            switch (b.kind) {
            case ParameterBinding::Check:
                // A checked box is stored as -1 and an unchecked one as 0; fillRow reads any
                // nonzero back as checked.
                value = chkFields[b.index]->isChecked() ? -1 : 0;
                break;
            case ParameterBinding::Combo:
                value = combo1->currentText();
                break;
            case ParameterBinding::Text: {
                // The typed text is parsed against the stored value; a refusal ends the whole save
                // before anything is written, focuses the box and leaves lastRefusal_ empty, as
                // the header gives for a refused value.
                const ParameterText typed = ReadParameterText(b, txtFields[b.index]->text(), stored->value(column));
                if (!typed.refusal.isEmpty()) {
                    lastRefusal_.clear();
                    ShowDataError(typed.refusal);
                    txtFields[b.index]->setFocus();
                    return Saved::Refused;
                }
                // An invalid result leaves this binding with no value, like a box left alone.
                if (typed.value.isValid())
                    value = typed.value;
                break;
            }
            }
        }
        // The others in the form the editor stores, as the file holds them now.
        fields << EditedField{column, QString::fromUtf8(b.label), shown_ ? shown_->value(column) : QVariant(), value,
                              b.kind == ParameterBinding::Check ? QString() : controls[i],
                              [&b](const QVariant& now) { return SettledParameter(b, now); }};
    }
    const EditedFieldsStore edit = StoreEditedFields(DataDatabase(), QStringLiteral("Titoli"), rn, fields, true);
    // A row deleted between the read above and this write takes the same path as one found gone at
    // the read.
    if (IsRecordGone(edit.result)) {
        dropGoneRow();
        return Saved::Gone;
    }
    if (!edit.result)
        return refused(edit.result.error());
    // The row as the file holds it now; after a clash, with the user's other changes as typed.
    QVariantMap now = shown_.value_or(QVariantMap());
    // edit.now holds one value per field, in the order of fields, so index i maps back to
    // bindings[i] and controls[i].
    for (int i = 0; i < fields.size(); ++i)
        now.insert(fields[i].column, edit.now[i]);
    fillRow(now);
    // fillRow reset every box to the stored values; boxes whose typed text was not stored get it
    // back, and since shownControls_ holds the stored texts, they count as changed at the next
    // save.
    for (int i = 0; i < fields.size(); ++i)
        if (!edit.showsStored(fields, i))
            setControlText(bindings[i], controls[i]);
    // Box 0 may have just been set back to the typed text, so the side frames follow it.
    setSides();
    // SecurityParams is reloaded for the row just stored; openersParams_ follows only when that
    // row is the opener's security.
    ReloadSecurityParamsFrom(rn);
    if (rn == MManager::CurrentSecurityRN)
        openersParams_ = MManager::SecurityParams;
    // A clash counts as Refused even though the other fields were written, so a move or close
    // stays on the row.
    if (!edit.stored()) {
        lastRefusal_.clear();
        ShowDataError(ChangedMeanwhileText(names_.value(row_).isEmpty() ? QStringLiteral("il titolo")
                                                                       : QStringLiteral("il titolo %1").arg(names_.value(row_)),
                                           fields, edit.clashes));
        return Saved::Refused;
    }
    return Saved::Stored;
}

void frmParametriTitoli::dropGoneRow() {
    // Another copy deleted the security: the list is read again and the editor shows the row that
    // followed it, or the new last one.
    ChooserSecurityGone();
    QString text = RecordGoneText(names_.value(row_).isEmpty() ? QStringLiteral("il titolo")
                                                               : QStringLiteral("il titolo %1").arg(names_.value(row_)),
                                  QStringLiteral("i parametri non sono stati memorizzati"));
    const int place = row_;
    QString failure;
    if (readRows(&failure)) {
        // The same place now holds the row that followed; if the gone row was last, min picks the
        // new last, e.g. place 4 of 5 rows becomes 3 of 4. An empty list gives -1 and empty boxes.
        const int row = std::min(place, static_cast<int>(rows_.size()) - 1);
        if (!showRow(row, &failure))
            showRow(-1, &(failure = QString()));
    } else {
        text += QStringLiteral(" Non è stato possibile rileggere l'elenco dei titoli (%1): la finestra non mostra "
                               "alcun titolo.")
                    .arg(failure);
        // Without a fresh list the gone key is cut out of the old one by place, keeping rows_ and
        // names_ aligned.
        rows_.removeAt(place);
        names_.removeAt(place);
        showRow(-1, &(failure = QString()));
    }
    ShowDataError(text);
    AnnounceChangeFound(this, true); // the windows on it, or walking the archive, learn it too
}

bool frmParametriTitoli::moveTo(int row) {
    // Out-of-range places are refused before anything is stored.
    if (row < 0 || row >= rows_.size())
        return false;
    const qint32 target = rows_[row];
    // false: a move stores only boxes the user changed; Gone still moves on.
    if (saveRow(false) == Saved::Refused)
        return false;
    // After a row another copy deleted, the list was read again: the target keeps its key.
    row = static_cast<int>(rows_.indexOf(target));
    // -1 when the target itself vanished in that reread; the editor then stays on what dropGoneRow
    // showed.
    if (row < 0)
        return false;
    QString failure;
    if (showRow(row, &failure))
        return true;
    // The store already went through; only the target's read failed, so the editor stays on the
    // row as stored.
    ShowError(MoveRefusedText(parametersOf(row), failure));
    return false;
}

void frmParametriTitoli::cmdChiudi_Click() {
    closeEditor(true);
}

void frmParametriTitoli::closeEditor(bool always) {
    // One wait for the store and the parameters read again.
    const LockRefusalScope step;
    // Taken before saving, since a stored or clashing save refreshes shownControls_.
    const bool untouched = controlTexts() == shownControls_;
    if (saveRow(always, true) == Saved::Refused && !(untouched && lastRefusal_ == LockRefusalText()))
        return; // what was typed stays; parameters only looked at close despite another copy's lock
    // The window that opened the editor computes with the parameters of its own security, as last read
    // or stored here when they cannot be read again.
    if (!LoadSecurityParams() || step.refused())
        MManager::SecurityParams = openersParams_;
    // Reached after Stored, Gone, or a lock refusal over an untouched row; each path closes as
    // Accepted.
    done(QDialog::Accepted);
}

// Escape and the close box come here and store only the boxes the user changed.
void frmParametriTitoli::reject() {
    closeEditor(false);
}

void frmParametriTitoli::elabora_Click() {
    // Both tips must allow, and the row must be stored (not refused, not gone), before the
    // optimiser opens.
    if (!tipsAllow({"04.01.01.05", "04.01.01.04"}) || saveRow(true) != Saved::Stored)
        return;
    // The optimiser works on CurrentSecurityRN: the row on screen for the length of the call.
    const qint32 opened = MManager::CurrentSecurityRN;
    MManager::CurrentSecurityRN = shownRN();
    ExecRegisteredWindow(QStringLiteral("frmGenetico"), this);
    MManager::CurrentSecurityRN = opened;
}

void frmParametriTitoli::consulta_Click() {
    // Same order as elabora_Click for the results grid: tips, a forced store, then
    // CurrentSecurityRN on the row shown for the call.
    if (!tipsAllow({"04.01.01.05", "04.01.01.03"}) || saveRow(true) != Saved::Stored)
        return;
    const qint32 opened = MManager::CurrentSecurityRN;
    MManager::CurrentSecurityRN = shownRN();
    ExecRegisteredWindow(QStringLiteral("frmDataGrid"), this);
    MManager::CurrentSecurityRN = opened;
}

void frmParametriTitoli::imposta_Click() {
    // Unlike the other two buttons, no saveRow is called, so boxes being typed stay unstored while
    // the window runs.
    if (!tipsAllow({"04.01.01.01"}))
        return;
    const qint32 opened = MManager::CurrentSecurityRN;
    MManager::CurrentSecurityRN = shownRN();
    ExecRegisteredWindow(QStringLiteral("f_gridsl"), this);
    MManager::CurrentSecurityRN = opened;
}
