/*
 * Edits the line-chart settings in place through one modal dialog of 147 controls held in eleven
 * arrays. Its construction creates every control, tints the text boxes, lays them out on seven
 * tabs and wires the buttons, and then Form_Load copies each bound setting into its control
 * through the binding table. On its first show or activation it picks the tab from
 * ChartDialogMode, while ok_Click writes check boxes, text boxes and lists back through the same
 * table and then redraws or opens the charts. Colour picks are stored as they are made, and
 * double-clicks on the text2 and text3 boxes open a chooser or a calendar through global caller
 * codes, the chooser's answer returning through fillFromChooser. Salva and Carica write and read
 * ".lst" models of the twelve multiple-chart pairs.
 */
#include "linecharts/f_prefer.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/seams.h"
#include "core/windowregistry.h"
#include "linecharts/linechartwindow.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The file-dialog filter shared by salva_Click and carica_Click, so both dialogs offer the same
// model files.
const QString ListFilter = QStringLiteral("File Lista (*.lst)");

// Rebuilt on each call by Form_Load, ok_Click and colorButton_Click; when two fields share a key,
// insert keeps the later one, so the binding table reaches only that field.
QHash<QString, ChartSettingsField> settingsByKey() {
    QHash<QString, ChartSettingsField> byKey;
    for (const ChartSettingsField& f : ChartSettingsFields(MManager::ChartSettings))
        byKey.insert(f.key, f);
    return byKey;
}

// A bold group box whose title is blue, or dark red when darkRed is set; only the two frames of
// the statistics tab ask for dark red.
QGroupBox* frame(const QString& caption, bool darkRed = false) {
    auto* box = new QGroupBox(caption);
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } QGroupBox::title { color: %1; }")
                           .arg(darkRed ? QStringLiteral("rgb(192,0,0)") : QStringLiteral("rgb(0,0,192)")));
    return box;
}

// A label and its control in column pair `col` of a frame's grid.
void put(QGridLayout* g, int row, int col, const QString& label, QWidget* w, const QString& tip) {
    // The label goes in column col*2 and the control in col*2+1, so col 1 puts them in columns 2
    // and 3; an empty label leaves its cell empty and the control still takes its own column.
    w->setToolTip(tip);
    if (!label.isEmpty()) {
        auto* l = new QLabel(label);
        l->setStyleSheet(QStringLiteral("font-weight: normal;"));
        g->addWidget(l, row, col * 2);
    }
    g->addWidget(w, row, col * 2 + 1);
}

// A check box, which carries its own caption, across a column pair.
void putCheck(QGridLayout* g, int row, int col, QCheckBox* c, const QString& tip) {
    c->setToolTip(tip);
    // Spanning both columns of the pair keeps the box's own caption where a label would stand in
    // the other rows.
    g->addWidget(c, row, col * 2, 1, 2);
}

// Columns 1 and 3 are the control columns of put's pairs 0 and 1; stretching only them keeps the
// labels at their natural width and gives any extra room to the controls.
QGridLayout* grid(QGroupBox* box) {
    auto* g = new QGridLayout(box);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return g;
}

void tint(QLineEdit* box, const QColor& colour) {
    // The Base role is the background of a line edit, so the tint colours the typing area and
    // leaves the frame alone.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

} // namespace

// The order below matters: the arrays must exist before the binding loop and buildTabs use
// control(), buildTabs creates svuota, salva and carica before they are connected, and Form_Load
// fills the boxes and lists before the size is fixed.
f_prefer::f_prefer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_prefer"));
    setWindowTitle(QStringLiteral("Impostazioni dei Grafici Lineari ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // The widget type W comes from the element type of each fixed array, and std::size gives its
    // length; every control is parented to the dialog and named like "text_0" or "combo2_16".
    auto makeArray = [this](auto& array, const QString& name) {
        using W = std::remove_pointer_t<std::remove_reference_t<decltype(array[0])>>;
        for (int i = 0; i < int(std::size(array)); ++i) {
            array[i] = new W(this);
            array[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        }
    };
    makeArray(text, QStringLiteral("text"));
    makeArray(text2, QStringLiteral("text2"));
    makeArray(text3, QStringLiteral("text3"));
    makeArray(combo, QStringLiteral("combo"));
    makeArray(combo2, QStringLiteral("combo2"));
    makeArray(combo3, QStringLiteral("combo3"));
    makeArray(color, QStringLiteral("color"));
    makeArray(color2, QStringLiteral("color2"));
    makeArray(color3, QStringLiteral("color3"));
    makeArray(check, QStringLiteral("check"));
    makeArray(check2, QStringLiteral("check2"));

    // Tints and lengths by use: numbers, securities (double-click: chooser), dates (calendar).
    for (const ChartOptionBinding& b : ChartOptionBindings()) {
        // Only rows bound to a line edit are styled here; rows of colour buttons, check boxes and
        // lists fail the cast and are skipped.
        auto* box = qobject_cast<QLineEdit*>(control(b.array, b.index));
        if (!box)
            continue;
        const QString key = QString::fromUtf16(b.key);
        // Text boxes get a peach tint and a length limit: 50 characters when the key starts with
        // "Gestore", otherwise 40.
        if (b.shown == ChartFieldKind::Text) {
            tint(box, QColor(255, 224, 192));
            // A name box holds a security's whole name, as long as the archive's Nome (40).
            box->setMaxLength(key.startsWith(QLatin1String("Gestore")) ? 50 : 40);
        } else if (b.shown == ChartFieldKind::Date || b.shown == ChartFieldKind::TypedDate) {
            tint(box, QColor(192, 255, 192));
        } else {
            tint(box, QColor(192, 255, 255));
        }
        // Only text2 and text3 boxes are filtered, so eventFilter sees double-clicks on no other
        // boxes.
        if (b.array == OptionArray::text2 || b.array == OptionArray::text3)
            box->installEventFilter(this);
    }
    // The counts passed below (9, 7, 12) must match the array sizes that control() checks; each
    // click hands the array and index, captured by value, to colorButton_Click.
    auto colourButtons = [this](QPushButton** array, int n, OptionArray which) {
        for (int i = 0; i < n; ++i) {
            array[i]->setFixedSize(64, 22);
            array[i]->setAutoDefault(false);
            connect(array[i], &QPushButton::clicked, this, [this, which, i] { colorButton_Click(which, i); });
        }
    };
    colourButtons(color, 9, OptionArray::color);
    colourButtons(color2, 7, OptionArray::color2);
    colourButtons(color3, 12, OptionArray::color3);

    // The tab widget must exist before buildTabs, which adds the seven tabs to it in their index
    // order.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    buildTabs();

    // The row is given the addresses of ok and annulla, and the connects below use both pointers.
    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&ok, QStringLiteral("&Ok"), QStringLiteral("Salvataggio delle Impostazioni ed Uscita"), true, "ok"},
               {&annulla, QStringLiteral("&Annulla"), QStringLiteral("Annullamento Operazione ed Uscita"), false,
                "annulla"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &f_prefer::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_prefer::annulla_Click);
    // svuota, salva and carica are created inside buildTabs, so they can only be connected after
    // it.
    connect(svuota, &QPushButton::clicked, this, &f_prefer::svuota_Click);
    connect(salva, &QPushButton::clicked, this, &f_prefer::salva_Click);
    connect(carica, &QPushButton::clicked, this, &f_prefer::carica_Click);

    // The chooser's answer fills the pair that asked, while this dialog exists.
    for (qint16 code : OptionChooserCodes())
        RegisterChooserReturn(code, this, [this, code] { fillFromChooser(code); });

    // Loading before setFixedSize lets the fixed size account for the filled lists and boxes.
    Form_Load();
    setFixedSize(sizeHint());
    FitCaption(this);
}

// Bounds-checked lookup of one control; an index outside its array, or an array value not listed
// here, gives nullptr. The eleven sizes add up to the 147 controls of the binding table.
QWidget* f_prefer::control(OptionArray array, int index) const {
    // Example: (text2, 19) is one past the nineteen text2 boxes and gives nullptr, while (text2,
    // 18) gives the last box.
    auto pick = [index](auto* const* arr, int n) -> QWidget* { return index >= 0 && index < n ? arr[index] : nullptr; };
    switch (array) {
    case OptionArray::color:
        return pick(color, 9);
    case OptionArray::color2:
        return pick(color2, 7);
    case OptionArray::color3:
        return pick(color3, 12);
    case OptionArray::check:
        return pick(check, 10);
    case OptionArray::check2:
        return pick(check2, 11);
    case OptionArray::text:
        return pick(text, 29);
    case OptionArray::text2:
        return pick(text2, 19);
    case OptionArray::text3:
        return pick(text3, 26);
    case OptionArray::combo:
        return pick(combo, 5);
    case OptionArray::combo2:
        return pick(combo2, 17);
    case OptionArray::combo3:
        return pick(combo3, 2);
    }
    return nullptr;
}

// The tab order built here (0 Generale, 1 Assi, 2 Statistiche, 3 and 4 the studies, 5 and 6 the
// multiple chart) is the numbering that InitialOptionsTab returns.
void f_prefer::buildTabs() {
    // ---- 0 "Generale"
    auto* general = new QWidget;
    auto* gl = new QVBoxLayout(general);
    {
        QGroupBox* f = frame(QStringLiteral("Grafico:"));
        QGridLayout* g = grid(f);
        put(g, 0, 0, QStringLiteral("Tipo Linea Bordo:"), combo[0], QStringLiteral("Tipo Linea del Bordo del Grafico"));
        put(g, 1, 0, QStringLiteral("Spessore Linea Bordo:"), text[0],
            QStringLiteral("Spessore della Linea del Bordo del Grafico"));
        put(g, 0, 1, QStringLiteral("Colore Bordo:"), color[0], QStringLiteral("Colore del Bordo del Grafico"));
        put(g, 1, 1, QStringLiteral("Colore Sfondo:"), color[1], QStringLiteral("Colore dello Sfondo del Grafico"));
        gl->addWidget(f);
    }
    {
        QGroupBox* f = frame(QStringLiteral("Legenda:"));
        QGridLayout* g = grid(f);
        put(g, 0, 0, QStringLiteral("Posizione:"), combo[1], QStringLiteral("Posizione della Legenda"));
        put(g, 1, 0, QStringLiteral("Tipo Linea Bordo:"), combo[2],
            QStringLiteral("Tipo Linea del Bordo della Legenda"));
        put(g, 2, 0, QStringLiteral("Spessore Linea Bordo:"), text[1],
            QStringLiteral("Spessore della Linea del Bordo della Legenda"));
        put(g, 0, 1, QStringLiteral("Colore Bordo:"), color[2], QStringLiteral("Colore del Bordo della Legenda"));
        put(g, 1, 1, QStringLiteral("Colore Sfondo:"), color[3], QStringLiteral("Colore dello Sfondo della Legenda"));
        gl->addWidget(f);
    }
    {
        // Loaded and stored like every other control, but never shown: no chart draws the symbols.
        QGroupBox* f = frame(QStringLiteral("Simboli delle Operazioni di Acquisto Quote:"));
        QGridLayout* g = grid(f);
        put(g, 0, 0, QStringLiteral("Tipo di Simbolo:"), combo2[4],
            QStringLiteral("Tipo di Simboli delle Operazioni di Acquisto"));
        put(g, 1, 0, QStringLiteral("Colore Simboli:"), color2[1],
            QStringLiteral("Colore dei Simboli delle Operazioni di Acquisto"));
        put(g, 0, 1, QStringLiteral("Spessore Simboli:"), text2[5],
            QStringLiteral("Spessore dei Simboli delle Operazioni di Acquisto"));
        put(g, 1, 1, QStringLiteral("Altezza Simboli:"), text2[13],
            QStringLiteral("Altezza dei Simboli delle Operazioni di Acquisto"));
        gl->addWidget(f);
        f->hide();
    }
    gl->addStretch();
    SSTab1->addTab(general, QStringLiteral("Generale"));

    // ---- 1 "Assi"
    auto* axes = new QWidget;
    auto* al = new QVBoxLayout(axes);
    auto axisFrame = [&](const QString& axis, QLineEdit* width, QPushButton* colour, QCheckBox* centred,
                         QComboBox* ticks) {
        // Both axes get the same frame; only the caption letter and the four controls differ, with
        // X on text[2], color[4], check[1], combo[3] and Y on text[5], color[5], check[2],
        // combo[4].
        QGroupBox* f = frame(QStringLiteral("Asse %1:").arg(axis));
        QGridLayout* g = grid(f);
        put(g, 0, 0, QStringLiteral("Spessore Linea:"), width,
            QStringLiteral("Spessore della Linea dell'Asse %1").arg(axis));
        put(g, 0, 1, QStringLiteral("Colore:"), colour, QStringLiteral("Colore dell'Asse %1").arg(axis));
        centred->setText(QStringLiteral("Etichette Centrate"));
        putCheck(g, 1, 0, centred,
                 QStringLiteral("Allineamento delle Etichette dell'Asse %1 Centrate sul Valore").arg(axis));
        put(g, 1, 1, QStringLiteral("Estensione Tacca:"), ticks,
            QStringLiteral("Tipo di Estensione delle Tacche dell'Asse %1").arg(axis));
        al->addWidget(f);
    };
    axisFrame(QStringLiteral("X"), text[2], color[4], check[1], combo[3]);
    axisFrame(QStringLiteral("Y"), text[5], color[5], check[2], combo[4]);
    {
        QGroupBox* f = frame(QStringLiteral("Griglia:"));
        QGridLayout* g = grid(f);
        // check[5] is the vertical grid and check[4] the horizontal one, the reverse of their
        // index order, and they appear in rows 0 and 1 in that order.
        check[5]->setText(QStringLiteral("Visualizza Griglia Verticale"));
        check[4]->setText(QStringLiteral("Visualizza Griglia Orizzontale"));
        putCheck(g, 0, 0, check[5], QStringLiteral("Visualizza la Griglia Verticale"));
        putCheck(g, 1, 0, check[4], QStringLiteral("Visualizza la Griglia Orizzontale"));
        put(g, 0, 1, QStringLiteral("Colore Linee Principali della Griglia Verticale:"), color[6],
            QStringLiteral("Colore delle Linee Principali della Griglia Verticale"));
        put(g, 1, 1, QStringLiteral("Colore Linee Principali della Griglia Orizzontale:"), color[7],
            QStringLiteral("Colore delle Linee Principali della Griglia Orizzontale"));
        put(g, 2, 1, QStringLiteral("Colore Linee Secondarie della Griglia Verticale:"), color[8],
            QStringLiteral("Colore delle Linee Secondarie della Griglia Verticale"));
        al->addWidget(f);
    }
    al->addStretch();
    SSTab1->addTab(axes, QStringLiteral("Assi"));

    // ---- 2 "Statistiche"
    auto* stats = new QWidget;
    auto* sl = new QVBoxLayout(stats);
    {
        // Row r pairs the check box check2[r+1] with the style list combo2[r+5], so the five
        // standard lines use check2[1..5] and combo2[5..9], and they share one colour and one
        // width.
        QGroupBox* f = frame(QStringLiteral("Linee Statistiche Standard:"), true);
        auto* g = new QGridLayout(f);
        const char* const captions[5] = {"Media", "Regressione", "Massimo", "Minimo", "Deviazione Standard"};
        const char* const tips[5] = {"Media", "Regressione", "Massiomo", "Minimo", "Deviazione Standard"};
        const char* const styleTips[5] = {"Media", "Regressione", "Massimo", "Minimo", "Deviazione Standard"};
        for (int r = 0; r < 5; ++r) {
            check2[r + 1]->setText(QString::fromUtf8(captions[r]));
            check2[r + 1]->setToolTip(QStringLiteral("Visualizza la Linea Statistica di %1").arg(QString::fromUtf8(tips[r])));
            g->addWidget(check2[r + 1], r, 0);
            g->addWidget(new QLabel(QStringLiteral("Stile Linea:")), r, 1);
            combo2[r + 5]->setToolTip(
                QStringLiteral("Stile della Linea Statistica di %1").arg(QString::fromUtf8(styleTips[r])));
            g->addWidget(combo2[r + 5], r, 2);
        }
        g->addWidget(new QLabel(QStringLiteral("Colore:")), 0, 3);
        color2[2]->setToolTip(QStringLiteral("Colore delle Linee Statistiche Standard"));
        g->addWidget(color2[2], 0, 4);
        g->addWidget(new QLabel(QStringLiteral("Spessore:")), 1, 3);
        text2[6]->setToolTip(QStringLiteral("Spessore delle Linee Statistiche Standard"));
        g->addWidget(text2[6], 1, 4);
        sl->addWidget(f);
    }
    {
        QGroupBox* f = frame(QStringLiteral("Linee di Media Mobile:"), true);
        auto* g = new QGridLayout(f);
        const char* const heads[4] = {"Giorni:", "Colore:", "Spessore:", "Stile:"};
        for (int c = 0; c < 4; ++c)
            g->addWidget(new QLabel(QString::fromUtf8(heads[c])), 0, c + 1);
        // Moving average k draws on fixed index steps; for k = 2 it uses check2[7], days text2[9],
        // colour color2[4], width text2[10] and style combo2[11].
        for (int k = 1; k <= 3; ++k) {
            QCheckBox* on = check2[5 + k];
            on->setText(QStringLiteral("Media Mobile %1").arg(k));
            on->setToolTip(QStringLiteral("Visualizza la Linea di Media Mobile %1").arg(k));
            QLineEdit* days = text2[5 + 2 * k];
            days->setToolTip(QStringLiteral("Numero di Giorni per il Calcolo della Media Mobile %1").arg(k));
            QPushButton* colour = color2[2 + k];
            colour->setToolTip(QStringLiteral("Colore della Linea di Media Mobile %1").arg(k));
            QLineEdit* width = text2[6 + 2 * k];
            width->setToolTip(QStringLiteral("Spessore della Linea di Media Mobile %1").arg(k));
            QComboBox* style = combo2[9 + k];
            style->setToolTip(QStringLiteral("Stile della Linea della Media Mobile %1").arg(k));
            g->addWidget(on, k, 0);
            g->addWidget(days, k, 1);
            g->addWidget(colour, k, 2);
            g->addWidget(width, k, 3);
            g->addWidget(style, k, 4);
        }
        sl->addWidget(f);
    }
    sl->addStretch();
    SSTab1->addTab(stats, QStringLiteral("Statistiche"));

    // ---- The three "Opzioni:" frames share their controls' meaning.
    struct AxisBoxes {
        QCheckBox* legend;
        QCheckBox* automatic;
        QCheckBox* symbols;
        QLineEdit* max;
        QLineEdit* min;
        QLineEdit* xLabel;
        QLineEdit* xTick;
        QLineEdit* yLabel;
        QLineEdit* yTick;
        QLineEdit* major;
        QLineEdit* minor;
    };
    // A non-null lineWidth (only the multiple chart passes one) adds a line-width box, so the
    // count boxes start at row 3; with nullptr the legend and automatic boxes share row 0 and the
    // counts start at row 2.
    auto optionsFrame = [&](const AxisBoxes& b, QLineEdit* lineWidth) {
        QGroupBox* f = frame(QStringLiteral("Opzioni:"));
        QGridLayout* g = grid(f);
        b.legend->setText(QStringLiteral("Visualizza Legenda"));
        b.automatic->setText(QStringLiteral("Scala Automatica Y"));
        b.symbols->setText(QStringLiteral("Visualizza Simboli Operazioni"));
        b.symbols->setToolTip(QStringLiteral("Visualizza i Simboli delle Operazioni di Acquisto Quote"));
        b.symbols->hide(); // never shown: no chart draws the symbols
        const QString maxTip = QStringLiteral("Valore Massimo dell'Asse Y");
        const QString minTip = QStringLiteral("Valore Minimo dell'Asse Y");
        // Row at which the six count boxes begin, set by the branch below.
        int row = 0;
        if (lineWidth) {
            putCheck(g, 0, 0, b.legend, QStringLiteral("Visualizza la Legenda"));
            put(g, 0, 1, QStringLiteral("Spessore Linee Titoli:"), lineWidth,
                QStringLiteral("Spessore della Linea del Titolo o Indice"));
            put(g, 1, 1, QStringLiteral("Valore Massimo della Scala Y:"), b.max, maxTip);
            putCheck(g, 2, 0, b.automatic, QStringLiteral("Calcolo Automatico della Scala dell'Asse Y"));
            put(g, 2, 1, QStringLiteral("Valore Minimo della Scala Y:"), b.min, minTip);
            row = 3;
        } else {
            auto* pair = new QHBoxLayout;
            b.legend->setToolTip(QStringLiteral("Visualizza la Legenda"));
            b.automatic->setToolTip(QStringLiteral("Calcolo Automatico della Scala dell'Asse Y"));
            pair->addWidget(b.legend);
            pair->addWidget(b.automatic);
            g->addLayout(pair, 0, 0, 1, 2);
            put(g, 0, 1, QStringLiteral("Valore Massimo della Scala Y:"), b.max, maxTip);
            put(g, 1, 1, QStringLiteral("Valore Minimo della Scala Y:"), b.min, minTip);
            row = 2;
        }
        put(g, row, 0, QStringLiteral("Numero Valori tra Etichette X:"), b.xLabel,
            QStringLiteral("Ogni Quanti Valori Visualizzare una Etichetta dell'Asse X"));
        put(g, row, 1, QStringLiteral("Numero Valori tra Tacche X:"), b.xTick,
            QStringLiteral("Ogni Quanti Valori Visualizzare una Tacca dell'Asse X"));
        put(g, row + 1, 0, QStringLiteral("Numero Valori tra Etichette Y:"), b.yLabel,
            QStringLiteral("Ogni Quanti Valori Visualizzare una Etichetta dell'Asse Y"));
        put(g, row + 1, 1, QStringLiteral("Numero Valori tra Tacche Y:"), b.yTick,
            QStringLiteral("Ogni Quanti Valori Visualizzare una Tacca dell'Asse Y"));
        put(g, row + 2, 0, QStringLiteral("Numero Divisioni Principali Y:"), b.major,
            QStringLiteral("Numero delle Divisioni Principali dell'Asse Y"));
        put(g, row + 2, 1, QStringLiteral("Numero Divisioni Secondarie Y:"), b.minor,
            QStringLiteral("Numero delle Divisioni Secondarie dell'Asse Y"));
        return f;
    };

    // ---- 3 and 4: the two studies.
    auto studyTab = [&](int study, QLineEdit* basket, QLineEdit* name, QLineEdit* start, QLineEdit* end,
                        QComboBox* data, QLineEdit* width, QComboBox* missing, QPushButton* colour, QComboBox* style,
                        QComboBox* ends, const AxisBoxes& axis) {
        auto* tab = new QWidget;
        auto* tl = new QVBoxLayout(tab);
        QGroupBox* f = frame(QStringLiteral("Dati del Titolo o Indice:"));
        QGridLayout* g = grid(f);
        put(g, 0, 0, study == 1 ? QStringLiteral("Paniere:") : QStringLiteral("Gestore:"), basket,
            QStringLiteral(
                "Paniere del Titolo o Indice per lo Studio Grafico (Doppio Click per Scegliere dalla Lista)"));
        put(g, 1, 0, QStringLiteral("Nome:"), name,
            QStringLiteral("Nome del Titolo o Indice per lo Studio Grafico (Doppio Click per Scegliere dalla Lista)"));
        put(g, 2, 0, QStringLiteral("Dato da Graficare:"), data,
            QStringLiteral("Dato del Titolo o Indice da Rappresentare nello Studio Grafico"));
        put(g, 3, 0, QStringLiteral("Valori Mancanti:"), missing,
            QStringLiteral("Tipo di Calcolo sui Valori del Titolo o Indice non Presenti in Archivio"));
        put(g, 0, 1, QStringLiteral("Data Inizio Grafico:"), start,
            QStringLiteral("Data di Inizio per lo Studio Grafico del Titolo o Indice (Doppio Click per Aprire il "
                           "Calendario)"));
        put(g, 1, 1, QStringLiteral("Data Fine Grafico:"), end,
            QStringLiteral(
                "Data di Fine per lo Studio Grafico del Titolo o Indice (Doppio Click per Aprire il Calendario)"));
        put(g, 2, 1, QStringLiteral("Spessore Linea:"), width, QStringLiteral("Spessore della Linea del Titolo o Indice"));
        put(g, 3, 1, QStringLiteral("Colore Linea:"), colour, QStringLiteral("Colore della Linea del Titolo o Indice"));
        put(g, 4, 0, QStringLiteral("Stile Linea:"), style, QStringLiteral("Stile della Linea del Titolo o Indice"));
        put(g, 4, 1, QStringLiteral("Estremi Linea:"), ends,
            QStringLiteral("Tipo di Estremi della Linea del Titolo o Indice"));
        tl->addWidget(f);
        tl->addWidget(optionsFrame(axis, nullptr));
        tl->addStretch();
        SSTab1->addTab(tab, QStringLiteral(" Studio Grafico %1").arg(study));
    };
    // Study 1 takes text2[0] to text2[4] upward, while study 2 below takes text2[18] down to
    // text2[14] for the same roles.
    studyTab(1, text2[0], text2[1], text2[2], text2[3], combo2[0], text2[4], combo2[1], color2[0], combo2[3],
             combo2[2], {check[0], check[3], check2[0], text[8], text[9], text[3], text[4], text[6], text[7], text[10], text[11]});
    studyTab(2, text2[18], text2[17], text2[16], text2[15], combo2[13], text2[14], combo2[14], color2[6], combo2[16],
             combo2[15],
             {check[6], check[7], check2[9], text[16], text[17], text[12], text[13], text[14], text[15], text[18], text[19]});

    // ---- 5 " Grafico Multiplo": dates, lists and the twelve securities.
    auto* multi = new QWidget;
    auto* ml = new QVBoxLayout(multi);
    {
        QGroupBox* f = frame(QStringLiteral("Dati:"));
        QGridLayout* g = grid(f);
        put(g, 0, 0, QStringLiteral("Data Inizio Grafico:"), text3[0],
            QStringLiteral("Data di Inizio per il Grafico Multiplo (Doppio Click per Aprire il Calendario)"));
        put(g, 1, 0, QStringLiteral("Data Fine Grafico:"), text3[1],
            QStringLiteral("Data di Fine per il Grafico Multiplo (Doppio Click per Aprire il Calendario)"));
        put(g, 0, 1, QStringLiteral("Dato da Graficare:"), combo3[0],
            QStringLiteral("Dato dei Titoli o Indici da Rappresentare nel Grafico Multiplo"));
        put(g, 1, 1, QStringLiteral("Valori Mancanti:"), combo3[1],
            QStringLiteral("Tipo di Calcolo sui Valori dei Titoli o Indici non Presenti in Archivio"));
        ml->addWidget(f);
    }
    {
        // The twelve multiple-chart pairs, each placed by MultiChartPair, with colour button
        // color3[k-1] on row k beside its basket and name boxes.
        QGroupBox* f = frame(QStringLiteral("Titoli o Indici:"));
        auto* g = new QGridLayout(f);
        g->setVerticalSpacing(2);
        svuota = new QPushButton(QStringLiteral("Svuota"), f);
        salva = new QPushButton(QStringLiteral("Salva"), f);
        carica = new QPushButton(QStringLiteral("Carica"), f);
        // The three list buttons fill rows 1 to 3 of column 0, and each object name is its
        // lower-cased caption: "svuota", "salva" and "carica".
        int r = 1;
        for (QPushButton* b : {svuota, salva, carica}) {
            b->setObjectName(b->text().toLower());
            b->setAutoDefault(false);
            g->addWidget(b, r++, 0);
        }
        g->addWidget(new QLabel(QStringLiteral("Paniere:")), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Nome:")), 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Colore:")), 0, 4);
        for (int k = 1; k <= 12; ++k) {
            const SecurityBoxPair p = MultiChartPair(k);
            QLineEdit* basket = text3[p.basket];
            QLineEdit* name = text3[p.name];
            basket->setToolTip(
                QStringLiteral("Paniere del Titolo o Indice %1 (Doppio Click per Scegliere dalla Lista)").arg(k));
            name->setToolTip(QStringLiteral("Nome del Titolo o Indice %1 (Doppio Click per Scegliere dalla Lista)").arg(k));
            color3[k - 1]->setToolTip(QStringLiteral("Colore della Linea del Titolo o Indice %1").arg(k));
            color3[k - 1]->setFixedHeight(18);
            g->addWidget(new QLabel(QString::number(k)), k, 1);
            g->addWidget(basket, k, 2);
            g->addWidget(name, k, 3);
            g->addWidget(color3[k - 1], k, 4);
        }
        g->setColumnStretch(2, 1);
        g->setColumnStretch(3, 2);
        ml->addWidget(f);
    }
    SSTab1->addTab(multi, QStringLiteral(" Grafico Multiplo"));

    // ---- 6 " Grafico Multiplo": its axis options.
    auto* multiOptions = new QWidget;
    auto* mo = new QVBoxLayout(multiOptions);
    // The multiple chart is the only frame given a line-width box, text[28], which selects the
    // three-row layout of optionsFrame.
    mo->addWidget(optionsFrame(
        {check[8], check[9], check2[10], text[24], text[25], text[20], text[21], text[22], text[23], text[26], text[27]},
        text[28]));
    mo->addStretch();
    SSTab1->addTab(multiOptions, QStringLiteral(" Grafico Multiplo"));
}

void f_prefer::showColour(QPushButton* button, const RgbTriple& c) {
    // Each component is masked to its low byte before building the colour; the colour is kept in
    // the "colour" property and painted with a style sheet, so (255, 0, 0) shows as "#ff0000".
    const QColor colour(c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF);
    button->setProperty("colour", colour);
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
}

// Resetting ActivationDone makes the next show or activation choose the starting tab again.
void f_prefer::Form_Load() {
    ActivationDone = 0;
    const QHash<QString, ChartSettingsField> fields = settingsByKey();
    for (const ChartOptionBinding& b : ChartOptionBindings()) {
        const auto f = fields.constFind(QString::fromUtf16(b.key));
        // The member's variant alternative must match the control type (RgbTriple* for buttons,
        // bool* for check boxes, QString* for lists), or std::get throws std::bad_variant_access.
        if (f == fields.constEnd())
            continue; // a key the file does not know keeps the control as built
        QWidget* w = control(b.array, b.index);
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            showColour(button, *std::get<RgbTriple*>(f->member));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(*std::get<bool*>(f->member));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(OptionText(b.shown, f->member));
            // Puts the cursor at 0 so a text longer than its box shows from its start.
            edit->setCursorPosition(0);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            const QStringList& items = WordListItems(b.words);
            // Clearing before adding keeps a repeated load from doubling the items; the selection
            // comes from StoredWordIndex, so an unknown word selects the last item.
            list->clear();
            list->addItems(items);
            list->setCurrentIndex(StoredWordIndex(items, *std::get<QString*>(f->member)));
        }
    }
}

// Called on every show and every window activation, but only the first call after Form_Load picks
// the tab; later activations leave the tab the user chose.
void f_prefer::Form_Activate() {
    if (ActivationDone == 0) {
        SSTab1->setCurrentIndex(InitialOptionsTab(MManager::ChartDialogMode));
        // Records the tab actually shown after the choice, which is InitialOptionsTab's result for
        // any mode that maps inside the seven tabs.
        InitialTab = SSTab1->currentIndex();
        update();
    }
    ActivationDone = 1;
}

void f_prefer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Activate();
}

bool f_prefer::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

void f_prefer::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape is swallowed, so QDialog never gets it to reject; Escape with a modifier
    // still reaches QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept(); // only the two buttons and the close box leave the dialog
        return;
    }
    QDialog::keyPressEvent(event);
}

// Scans the 19 text2 boxes and then the 26 text3 boxes for the watched object; returning true
// consumes the double-click, so the line edit does not also select a word.
bool f_prefer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 19; ++i)
            if (watched == text2[i]) {
                text2_DblClick(i);
                return true;
            }
        for (int i = 0; i < 26; ++i)
            if (watched == text3[i]) {
                text3_DblClick(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// Writes back through the same bindings that Form_Load read, into the live settings members,
// before the dialog closes.
void f_prefer::ok_Click() {
    const QHash<QString, ChartSettingsField> fields = settingsByKey();
    for (const ChartOptionBinding& b : ChartOptionBindings()) {
        const auto f = fields.constFind(QString::fromUtf16(b.key));
        if (f == fields.constEnd())
            continue;
        QWidget* w = control(b.array, b.index);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            *std::get<bool*>(f->member) = box->isChecked();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            (void)StoreOptionText(b.shown, edit->text(), f->member); // a text that does not convert keeps the value
        else if (auto* list = qobject_cast<QComboBox*>(w))
            (void)StoreOptionText(b.shown, list->currentText(), f->member);
        // Colour buttons are not read: each pick was stored when it was made.
    }
    // The dialog is gone before any chart draws, so a drawing's message shows without it.
    accept();
    RedrawOrOpenLineCharts(MManager::ChartDialogMode);
}

// Rejecting leaves the settings as they were, except for colours, which colorButton_Click stored
// when they were picked.
void f_prefer::annulla_Click() {
    reject();
}

// Stops at the first binding row for this button; rows whose key the settings do not know end the
// click without opening the picker.
void f_prefer::colorButton_Click(OptionArray array, int index) {
    auto* button = qobject_cast<QPushButton*>(control(array, index));
    if (!button)
        return;
    for (const ChartOptionBinding& b : ChartOptionBindings()) {
        if (b.array != array || b.index != index)
            continue;
        const QHash<QString, ChartSettingsField> fields = settingsByKey();
        const auto f = fields.constFind(QString::fromUtf16(b.key));
        if (f == fields.constEnd())
            return;
        RgbTriple& member = *std::get<RgbTriple*>(f->member);
        const QColor initial(member.Red & 0xFF, member.Green & 0xFF, member.Blue & 0xFF);
        const std::optional<QColor> chosen = Seams::dialogs().chooseColor(initial, QStringLiteral("Colore"));
        if (!chosen)
            return; // a cancel keeps the colour
        // Stored at once: the pick stays whatever closes the dialog.
        member = SplitRGB(chosen->red() + 256 * chosen->green() + 65536 * chosen->blue());
        showColour(button, member);
        return;
    }
}

// The caller code is set before the picker opens so its answer reaches the right boxes: the
// chooser's through the callback registered in the constructor, and the calendar's through
// CalendarTarget. A box with no picker opens nothing, but the tab is still set again.
void f_prefer::boxDoubleClicked(OptionArray array, int index) {
    const OptionPicker picker = PickerOfBox(array, index);
    const int tab = SSTab1->currentIndex();
    if (picker.kind == OptionPicker::Kind::Chooser) {
        MManager::ChooserCallerCode = picker.code;
        (void)ShowSecurityChooser(this);
    } else if (picker.kind == OptionPicker::Kind::Calendar) {
        MManager::CalendarCallerCode = picker.code;
        // The calendar receives the double-clicked box itself as its target.
        MManager::CalendarTarget = QVariant::fromValue<QObject*>(control(array, index));
        (void)ExecRegisteredWindow(QLatin1String(Names::DatePicker), this);
    }
    // Back on the tab of the double-click, repainted.
    SSTab1->setCurrentIndex(tab);
    SSTab1->update();
}

void f_prefer::text2_DblClick(int index) {
    boxDoubleClicked(OptionArray::text2, index);
}

void f_prefer::text3_DblClick(int index) {
    boxDoubleClicked(OptionArray::text3, index);
}

void f_prefer::fillFromChooser(qint16 code) {
    // Chooser codes with no pair are ignored.
    const std::optional<SecurityBoxPair> pair = PairOfChooserCode(code);
    if (!pair)
        return;
    QSqlQuery q(DataDatabase());
    // Reads the chosen security by its RN in Titoli; only the first row is used.
    q.prepare(QStringLiteral("SELECT Paniere, Nome FROM Titoli WHERE RN = ?"));
    q.addBindValue(MManager::CurrentSecurityRN);
    if (!q.exec() || !q.next())
        return; // the security is gone: nothing to write
    auto* basket = qobject_cast<QLineEdit*>(control(pair->array, pair->basket));
    auto* name = qobject_cast<QLineEdit*>(control(pair->array, pair->name));
    // A name longer than its box shows from its start.
    if (!q.value(0).isNull()) {
        basket->setText(q.value(0).toString());
        basket->setCursorPosition(0);
    }
    if (!q.value(1).isNull()) {
        name->setText(q.value(1).toString());
        name->setCursorPosition(0);
    }
}

void f_prefer::svuota_Click() {
    // Clears text3[2] to text3[25], the boxes of the twelve pairs, and keeps the two date boxes
    // text3[0] and text3[1].
    for (int i = 2; i <= 25; ++i)
        text3[i]->clear();
}

void f_prefer::salva_Click() {
    const QString path = Seams::dialogs().saveFile(QStringLiteral("salva la Lista dei Titoli su Modello LST ..."),
                                                   MManager::AppFolder + QStringLiteral("Modelli/"), ListFilter);
    // An empty path means the save dialog was cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    std::array<SecurityListPair, SecurityListPairs> pairs;
    // Pairs are written in order k = 1 to 12, the same order carica_Click reads them back into.
    for (int k = 1; k <= SecurityListPairs; ++k) {
        const SecurityBoxPair p = MultiChartPair(k);
        pairs[k - 1] = {text3[p.basket]->text(), text3[p.name]->text()};
    }
    // Written whole or not at all: a failure leaves any earlier file intact.
    if (const Result r = ReplaceFile(path, FormatSecurityListModel(pairs)); !r)
        ShowError(r.error());
}

void f_prefer::carica_Click() {
    const QStringList chosen =
        Seams::dialogs().openFiles(QStringLiteral("Importa la Lista dei Titoli da Modello LST ..."),
                                   MManager::AppFolder + QStringLiteral("Modelli/"), ListFilter, false);
    // Only the first chosen file is read; no choice, or an empty first name, does nothing.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // Files larger than MaxSecurityListModelBytes are refused before reading, and the error is
    // shown instead.
    const RegularFileRead read = ReadRegularFile(chosen.first(), MaxSecurityListModelBytes);
    if (!read.result) {
        ShowError(read.result.error());
        return;
    }
    const QList<SecurityListPair> pairs = ParseSecurityListModel(read.bytes);
    // A model with fewer than twelve used lines fills only the first pairs and leaves the later
    // boxes untouched; the parser returns at most twelve pairs, so k stays within 1 to 12.
    for (int k = 1; k <= pairs.size(); ++k) {
        const SecurityBoxPair p = MultiChartPair(k);
        text3[p.basket]->setText(pairs[k - 1].basket);
        text3[p.name]->setText(pairs[k - 1].name);
    }
}

// Registers a factory under Names::ChartOptions that builds a new modal f_prefer each time the
// window is opened.
void RegisterChartOptions() {
    WindowRegistry::registerWindow(
        QLatin1String(Names::ChartOptions), [](QWidget* parent) { return new f_prefer(parent); },
        WindowRegistry::Show::Modal);
}
