/*
 * Builds the import/export wizard: a left column with the program picture and two clickable links,
 * five stacked pages, and a bottom row with the page caption and navigation buttons. Every choice
 * lives in state_, a WizardState, and each control handler writes one field of it. The handlers
 * for operation, fields, export-all and paging then call refresh, which copies state_ back into
 * all controls and takes the current page, captions and enabled states from it. Models are loaded
 * into and saved from state_, and importa_Click hands it to RunWizardOperation. refresh blocks the
 * controls' signals while it writes, so its changes never loop back into the handlers.
 */
#include "import/f_wizard.h"
#include "core/files.h"
#include "core/fonts.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/pictures.h"
#include "core/productinfo.h"
#include "core/seams.h"
#include "core/windowregistry.h"
#include "import/wizardrun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Shared by the save and load dialogs, so both list only model files.
const QString kModelFilter = QStringLiteral("File Modello Wizard I/E (*.wie)");

// The text colour of an enabled control; a disabled one keeps the style's grey.
void paintText(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, color);
    p.setColor(QPalette::Inactive, QPalette::WindowText, color);
    w->setPalette(p);
}

// An invalid colour, the default, leaves the label's palette as the style gives it.
QLabel* wrapped(const QString& text, QWidget* parent, const QColor& color = QColor()) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (color.isValid())
        paintText(l, color);
    return l;
}

// The blue of the hint texts, the links and the option boxes.
const QColor kBlue(0, 0, 192);

QPushButton* boldButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    // Not auto-default: Enter is handled by the window's own shortcut below.
    b->setAutoDefault(false);
    return b;
}

// Sunken lines split the left column from the pages and the pages from the buttons.
QFrame* rule(QFrame::Shape shape, QWidget* parent) {
    auto* r = new QFrame(parent);
    r->setFrameShape(shape);
    r->setFrameShadow(QFrame::Sunken);
    return r;
}

QLabel* settingsPicture(QWidget* parent) {
    auto* p = new QLabel(parent);
    // The same configure picture and tooltip appear on the first and last pages.
    p->setPixmap(ThemeIcon("configure").pixmap(24, 24));
    p->setToolTip(QStringLiteral("Imposta le Preferenze e le Opzioni per l'Aggiornamento dei Dati"));
    return p;
}

QString modelsFolder() {
    const QString folder = MManager::AppFolder + QStringLiteral("Modelli/");
    (void)CreatePrivateFolder(folder); // without it, the dialogs start elsewhere
    return folder;
}
} // namespace

f_wizard::f_wizard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("f_wizard"));
    setWindowTitle(QStringLiteral("Wizard di Import/Export dei Dati (Metastock e ASCII) ..."));
    // Tracking gives mouseMoveEvent every move without a pressed button, which clears the links'
    // underline once the pointer is off them.
    setMouseTracking(true);

    // Left: the picture and the two links.
    picIcon = new QLabel(this);
    picIcon->setPixmap(ProgramPicture("velantis").pixmap(96, 96));
    picIcon->setAlignment(Qt::AlignCenter);
    const QFont linkFont = ProgramFont(8.25);
    // The links show the product's web page and mail address as plain text.
    lblink1 = wrapped(QString::fromLatin1(ProductInfo::WebPage), this, kBlue);
    lblink2 = wrapped(QString::fromLatin1(ProductInfo::MailAddress), this, kBlue);
    for (QLabel* link : {lblink1, lblink2}) {
        link->setFont(linkFont);
        link->setCursor(Qt::PointingHandCursor);
        // The labels track too, so plain moves over them reach the event filter and underline
        // them.
        link->setMouseTracking(true);
        link->setAlignment(Qt::AlignCenter);
        // Unwraps what wrapped() set, keeping each link on one line.
        link->setWordWrap(false);
        link->installEventFilter(this);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(picIcon);
    left->addStretch(1);
    left->addWidget(lblink1);
    left->addWidget(lblink2);

    // Only some slots are filled below; the rest stay null, so refresh may touch just the filled
    // ones.
    for (size_t i = 0; i < l_text.size(); ++i)
        l_text[i] = nullptr;
    pages = new QStackedWidget(this);
    // Page widgets follow pictframe's order; refresh shows index page minus one, so state_ counts
    // pages from 1.
    for (size_t i = 0; i < pictframe.size(); ++i) {
        pictframe[i] = new QWidget(pages);
        pages->addWidget(pictframe[i]);
    }
    // The field lists and the example line use the window's small face.
    QFont small = font();
    small.setPointSizeF(SmallestReadablePoints);

    // Page 1: welcome.
    {
        QWidget* p = pictframe[0];
        auto* v = new QVBoxLayout(p);
        l_text[0] = wrapped(QStringLiteral("Benvenuto nel Wizard di Import/Export Dati !!!"), p, QColor(192, 0, 0));
        QFont f = l_text[0]->font();
        f.setBold(true);
        l_text[0]->setFont(f);
        l_text[0]->setAlignment(Qt::AlignCenter);
        l_text[1] = wrapped(QStringLiteral("Con questo strumento potrai importare o esportare in maniera guidata le tue "
                                           "Serie Storiche o i Dati dei tuoi Titoli con la possibilità di crearli "
                                           "qualora non esistano in archivio."),
                            p);
        l_text[2] = wrapped(QStringLiteral("Con il Wizard di Import/Export di Velantis è possibile infatti importare "
                                           "Basi Dati in Formato Metastock e file ASCII di qualunque formato, mentre è "
                                           "possibile esportare i Dati presenti in Velantis verso file ASCII di "
                                           "qualunque formato."),
                            p);
        l_text[4] = wrapped(QStringLiteral("Consultare la Documentazione in Linea per ulteriori informazioni sui formati "
                                           "dei file Metastock ed ASCII."),
                            p, kBlue);
        v->addWidget(l_text[0]);
        v->addSpacing(8);
        v->addWidget(l_text[1]);
        v->addWidget(l_text[2]);
        v->addStretch(1);
        auto* row = new QHBoxLayout;
        // The settings picture carries only a tooltip; it has no click handler.
        row->addWidget(settingsPicture(p), 0, Qt::AlignTop);
        row->addWidget(l_text[4], 1);
        v->addLayout(row);
    }
    // Page 2: model and operation.
    {
        QWidget* p = pictframe[1];
        auto* v = new QVBoxLayout(p);
        l_text[6] = wrapped(QStringLiteral("Se hai precedentemente salvato un modello con tutte le opzioni di "
                                           "Importazione/Esportazione per uno specifico tipo di file puoi "
                                           "selezionarlo con questo pulsante:"),
                            p, kBlue);
        // Loading a model replaces state_, so its choices show on every page.
        carica = boldButton(QStringLiteral("Carica un Modello"), p);
        carica->setToolTip(QStringLiteral("Carica le opzioni di Import/Export da un File Modello"));
        auto* frame = new QGroupBox(QStringLiteral("Tipo di Operazione:"), p);
        auto* fv = new QVBoxLayout(frame);
        const QString texts[3] = {QStringLiteral("Importazione da File in formato Metastock"),
                                  QStringLiteral("Importazione da File in formato ASCII"),
                                  QStringLiteral("Esportazione su File in formato ASCII")};
        // Button i stands for WizardState::Operation(i): 0 MetaStock import, 1 ASCII import, 2
        // ASCII export.
        for (int i = 0; i < 3; ++i) {
            opti1[size_t(i)] = new QRadioButton(texts[i], frame);
            fv->addWidget(opti1[size_t(i)]);
            // clicked fires only on the user's click, not on refresh's setChecked.
            connect(opti1[size_t(i)], &QRadioButton::clicked, this, [this, i] { opti1_Click(i); });
        }
        v->addWidget(l_text[6]);
        v->addWidget(carica, 0, Qt::AlignHCenter);
        v->addSpacing(8);
        v->addWidget(frame);
        v->addStretch(1);
    }
    // Page 3: field sequence.
    {
        QWidget* p = pictframe[2];
        auto* v = new QVBoxLayout(p);
        l_text[18] = wrapped(QStringLiteral("Descrivi la sequenza dei campi del file ASCII per l'import/Export, "
                                            "(dovranno essere sempre separati da una virgola)."),
                             p, kBlue);
        v->addWidget(l_text[18]);
        auto* grid = new QGridLayout;
        // Label2(0) is "Campo 1:", Label2(1) "Campo 11:", Label2(2) to (10) "Campo 2:" to "Campo 10:".
        for (int i = 0; i < WizardAscii::kFields; ++i) {
            // E.g. i = 0 gives label 0, i = 10 gives label 1, i = 3 gives label 4; refresh repeats
            // this mapping.
            const int label = i == 0 ? 0 : i == 10 ? 1 : i + 1;
            Label2[size_t(label)] = new QLabel(QStringLiteral("Campo %1:").arg(i + 1), p);
            combo[size_t(i)] = new QComboBox(p);
            // Each combo's item index is stored as is in state_.ascii.fields.
            combo[size_t(i)]->addItems(WizardAscii::FieldItems());
            combo[size_t(i)]->setFont(small);
            grid->addWidget(Label2[size_t(label)], i, 0);
            grid->addWidget(combo[size_t(i)], i, 1);
            // activated fires only on a user choice, not on refresh's setCurrentIndex.
            connect(combo[size_t(i)], &QComboBox::activated, this, [this, i] { combo_Click(i); });
        }
        grid->setColumnStretch(1, 1);
        // Tight rows keep all field combos on one page.
        grid->setVerticalSpacing(2);
        v->addLayout(grid);
        l_head = new QLabel(p);
        l_head->setAlignment(Qt::AlignCenter);
        l_head->setFont(small);
        paintText(l_head, kBlue);
        // Plain text, so the example line shows its characters literally.
        l_head->setTextFormat(Qt::PlainText);
        v->addWidget(l_head);
        v->addStretch(1);
    }
    // Page 4: date format, reference ticker, options.
    {
        QWidget* p = pictframe[3];
        auto* v = new QVBoxLayout(p);
        l_text[21] = wrapped(
            QStringLiteral("Seleziona il formato del campo Data del File ASCII tra quelli utilizzabili:"), p);
        Label2[11] = new QLabel(QStringLiteral("Formato Data:"), p);
        combod = new QComboBox(p);
        combod->addItems(WizardAscii::DateFormats());
        l_text[20] = wrapped(QStringLiteral("A questo punto devi selezionare il Ticker di Velantis a cui si deve fare "
                                            "riferimento:"),
                             p);
        Label2[12] = new QLabel(QStringLiteral("Ticker di riferimento:"), p);
        combot = new QComboBox(p);
        combot->addItems(WizardAscii::TickerItems());
        ch_creatit = new QCheckBox(QStringLiteral("Durante l'importazione Crea tutti i Titoli incontrati che non sono "
                                                  "presenti nell'Archivio di Velantis"),
                                   p);
        ch_expall = new QCheckBox(QStringLiteral("Esporta tutto il Paniere anzichè un singolo Titolo"), p);
        for (QCheckBox* c : {ch_creatit, ch_expall})
            paintText(c, kBlue);
        auto row = [](QLabel* label, QComboBox* box) {
            auto* h = new QHBoxLayout;
            h->addWidget(label);
            h->addWidget(box, 1);
            return h;
        };
        v->addWidget(l_text[21]);
        v->addLayout(row(Label2[11], combod));
        v->addSpacing(8);
        v->addWidget(l_text[20]);
        v->addLayout(row(Label2[12], combot));
        v->addSpacing(8);
        v->addWidget(ch_creatit);
        v->addWidget(ch_expall);
        v->addStretch(1);
        // The date format, ticker and create-new handlers store their value without a refresh; the
        // date format is the combo index as it stands.
        connect(combod, &QComboBox::activated, this, [this](int i) { state_.ascii.dateFormat = i; });
        // tickerIndex counts from 1 and the combo from 0: picking the first item stores 1, and
        // refresh shows tickerIndex 3 as item 2.
        connect(combot, &QComboBox::activated, this, [this](int i) { state_.ascii.tickerIndex = i + 1; });
        connect(ch_creatit, &QCheckBox::clicked, this, [this](bool on) { state_.ascii.createNew = on; });
        // Export-all goes through ch_expall_Click, which refreshes the whole window after the
        // change.
        connect(ch_expall, &QCheckBox::clicked, this, [this] { ch_expall_Click(); });
    }
    // Page 5: run and save.
    {
        QWidget* p = pictframe[4];
        auto* v = new QVBoxLayout(p);
        ch_test = new QCheckBox(
            QStringLiteral("Esegui anche i Test sugli Allarmi SL, TP e Trendline alla fine dell'Importazione"), p);
        paintText(ch_test, kBlue);
        // Its text comes from runCaption in refresh.
        importa = boldButton(QString(), p);
        importa->setIcon(ThemeIcon("system-run"));
        importa->setIconSize(QSize(24, 24));
        l_text[5] = wrapped(QStringLiteral("Per l'Importazione di diversi file in un colpo solo è possibile effettuare "
                                           "la selezione multipla utilizzando i tasti SHIFT o CTRL sulla lista."),
                            p, kBlue);
        // Saving writes state_ as it stands, with every page's choices.
        salva = boldButton(QStringLiteral("Salva il Modello"), p);
        salva->setToolTip(QStringLiteral("Salva le opzioni dell'Import/Export su File Modello"));
        l_text[7] = wrapped(QStringLiteral("Con questo pulsante puoi salvare in un Modello tutte le opzioni di "
                                           "Import/Export selezionate, per riutilizzarle ad esempio con altri file del "
                                           "medesimo tipo."),
                            p, kBlue);
        v->addWidget(ch_test);
        v->addSpacing(8);
        v->addWidget(importa, 0, Qt::AlignHCenter);
        auto* row = new QHBoxLayout;
        row->addWidget(settingsPicture(p), 0, Qt::AlignTop);
        row->addWidget(l_text[5], 1);
        v->addLayout(row);
        v->addStretch(1);
        v->addWidget(salva, 0, Qt::AlignHCenter);
        v->addWidget(l_text[7]);
        // The tests option is stored without a refresh.
        connect(ch_test, &QCheckBox::clicked, this, [this](bool on) { state_.runTests = on; });
        connect(importa, &QPushButton::clicked, this, &f_wizard::importa_Click);
        connect(salva, &QPushButton::clicked, this, &f_wizard::salva_Click);
    }
    connect(carica, &QPushButton::clicked, this, &f_wizard::carica_Click);

    // Bottom: page label and buttons.
    l_nscheda = new QLabel(this);
    indietro = new QPushButton(QStringLiteral("< &Indietro"), this);
    avanti = new QPushButton(QStringLiteral("&Avanti >"), this);
    // Its text is the closeCaption set in refresh.
    annulla = new QPushButton(this);
    help = new QPushButton(QStringLiteral("?"), this);
    for (QPushButton* b : {indietro, avanti, annulla, help})
        b->setAutoDefault(false);
    connect(indietro, &QPushButton::clicked, this, &f_wizard::indietro_Click);
    connect(avanti, &QPushButton::clicked, this, &f_wizard::avanti_Click);
    connect(annulla, &QPushButton::clicked, this, &f_wizard::annulla_Click);
    connect(help, &QPushButton::clicked, this, &f_wizard::help_Click);
    // Enter presses the button that has the focus, else goes on to the next page.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // WidgetWithChildrenShortcut limits Enter to when the focus is in this window.
        auto* s = new QShortcut(key, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this] {
            // E.g. focus on Salva: Enter saves the model; focus in a combo or on Avanti: Enter
            // moves on, when Avanti is enabled.
            auto* focused = qobject_cast<QPushButton*>(focusWidget());
            if (focused && focused != avanti && focused->isEnabled())
                focused->click();
            else if (avanti->isEnabled())
                avanti_Click();
        });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(l_nscheda);
    buttons->addStretch(1);
    for (QPushButton* b : {indietro, avanti, annulla, help})
        buttons->addWidget(b);

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(rule(QFrame::VLine, this));
    body->addWidget(pages, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addWidget(rule(QFrame::HLine, this));
    outer->addLayout(buttons);

    // The controls hold their final texts before sizeHint is read below.
    refresh();
    // Avanti starts with the focus, so Enter first moves to the next page.
    avanti->setFocus();
    // At least 640 by 420, larger when the layout needs it, and fixed from then on.
    setFixedSize(qMax(640, sizeHint().width()), qMax(420, sizeHint().height()));
}

// A copy, so callers cannot change the wizard's state.
WizardState f_wizard::choices() const {
    return state_;
}

void f_wizard::refresh() {
    const WizardState& s = state_;
    pages->setCurrentIndex(s.page - 1);
    l_nscheda->setText(s.pageCaption());
    indietro->setEnabled(s.backEnabled());
    avanti->setEnabled(s.nextEnabled());
    annulla->setText(s.closeCaption());
    for (int i = 0; i < 3; ++i) {
        // The blocker keeps the change silent; only the button matching the operation ends up
        // checked.
        const QSignalBlocker block(opti1[size_t(i)]);
        opti1[size_t(i)]->setChecked(int(s.operation) == i);
    }
    importa->setText(s.runCaption());
    l_text[18]->setEnabled(s.fieldsEnabled());
    for (int i = 0; i < WizardAscii::kFields; ++i) {
        const QSignalBlocker block(combo[size_t(i)]);
        combo[size_t(i)]->setCurrentIndex(s.ascii.fields[size_t(i)]);
        combo[size_t(i)]->setEnabled(s.fieldsEnabled());
        // Same label mapping as the constructor, so each label follows its combo's enabled state.
        Label2[size_t(i == 0 ? 0 : i == 10 ? 1 : i + 1)]->setEnabled(s.fieldsEnabled());
    }
    // The example line is rebuilt from state_ on each refresh.
    l_head->setText(s.exampleLine());
    l_head->setEnabled(s.fieldsEnabled());
    // The explicit list type lets a QLabel and a QComboBox share one loop.
    for (QWidget* w : std::initializer_list<QWidget*>{l_text[21], Label2[11], combod})
        w->setEnabled(s.dateFormatEnabled());
    {
        // Blocked so that setting these boxes does not run their handlers.
        const QSignalBlocker b1(combod), b2(combot), b3(ch_creatit), b4(ch_expall), b5(ch_test);
        combod->setCurrentIndex(s.ascii.dateFormat);
        combot->setCurrentIndex(s.ascii.tickerIndex - 1);
        ch_creatit->setChecked(s.ascii.createNew);
        ch_expall->setChecked(s.exportAll);
        ch_test->setChecked(s.runTests);
    }
    // Enabled states are set after the values, outside the blockers.
    ch_creatit->setEnabled(s.createEnabled());
    ch_expall->setEnabled(s.exportAllEnabled());
    ch_test->setEnabled(s.testsEnabled());
}

void f_wizard::avanti_Click() {
    // WizardState decides the next page; refresh then shows it.
    state_.next();
    refresh();
}

void f_wizard::indietro_Click() {
    state_.back();
    refresh();
}

void f_wizard::opti1_Click(int index) {
    // Indexes outside the three operations are ignored.
    if (index < 0 || index > 2)
        return;
    // refresh then re-derives the captions and enabled controls from the new operation.
    state_.operation = WizardState::Operation(index);
    refresh();
}

void f_wizard::ch_expall_Click() {
    // Read from the box rather than the clicked signal's argument.
    state_.exportAll = ch_expall->isChecked();
    refresh();
}

void f_wizard::combo_Click(int index) {
    if (index < 0 || index >= WizardAscii::kFields)
        return;
    // The combo's current index is the field's stored value.
    state_.ascii.fields[size_t(index)] = combo[size_t(index)]->currentIndex();
    refresh();
}

void f_wizard::salva_Click() {
    // The load dialog lists *.wie files only: a name typed without the extension gets it.
    const QString path =
        Seams::dialogs().saveFile(QStringLiteral("Salva le opzioni del Wizard di Import/Export su Modello ..."),
                                  modelsFolder(), kModelFilter, QStringLiteral(".wie"));
    // Nothing is saved on an empty path.
    if (path.isEmpty())
        return;
    // The title names the model file before the save, and keeps it when saving fails.
    setWindowTitle(QStringLiteral("Wizard Import/Export [") + FileNameFromPath(path) + QStringLiteral("] ..."));
    // A failed save is shown with its error text.
    if (const Result r = SaveWizardModel(path, state_); !r)
        ShowError(r.error());
}

void f_wizard::carica_Click() {
    const QStringList paths = Seams::dialogs().openFiles(
        QStringLiteral("Carica le opzioni del Wizard di Import/Export da Modello ..."), modelsFolder(), kModelFilter,
        false);
    // Nothing happens on an empty answer.
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    setWindowTitle(QStringLiteral("Wizard Import/Export [") + FileNameFromPath(paths.first()) +
                   QStringLiteral("] ..."));
    // A file that is no model (a pipe, a device, a huge file) is refused unread and named.
    if (const Result loaded = LoadWizardModel(paths.first(), state_); !loaded)
        ShowError(loaded.error());
    // The controls show state_ as the load left it, successful or not.
    refresh();
}

void f_wizard::importa_Click() {
    // The run lets events through: the window may be closed before it ends.
    QPointer<f_wizard> self(this);
    // last keeps the settings the run last read, so the callback still has them once the window is
    // gone.
    WizardAsciiSettings last = state_.ascii;
    // Disabled so the run cannot be started again from inside itself.
    importa->setEnabled(false);
    RunWizardOperation(
        state_,
        [self, &last] {
            if (self)
                last = self->state_.ascii;
            return last;
        },
        this);
    // Re-enabled only when the window survived the run.
    if (self)
        importa->setEnabled(true);
}

void f_wizard::annulla_Click() {
    // Inside an MDI frame the frame is closed, so the frame goes with the window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void f_wizard::help_Click() {
    WindowRegistry::runCommand(QStringLiteral("m_manpdf_Click"));
}

void f_wizard::setLinkUnderlined(QLabel* link, bool underlined) {
    QFont f = link->font();
    // Mouse moves call this on every event, so an unchanged font is not set again.
    if (f.underline() == underlined)
        return;
    f.setUnderline(underlined);
    link->setFont(f);
}

bool f_wizard::eventFilter(QObject* watched, QEvent* event) {
    // Only the two link labels are handled; every other event goes to QWidget.
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (link == lblink1 || link == lblink2)) {
        // Hovering underlines the link; mouseMoveEvent removes the underline.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            setLinkUnderlined(link, true);
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                 !EndsPressBegunBefore(event)) {
            // lblink1 opens the web page, lblink2 a new mail through a mailto: address.
            const QUrl url = link == lblink1 ? QUrl(QString::fromLatin1(ProductInfo::WebPage))
                                             : QUrl(QStringLiteral("mailto:") +
                                                    QString::fromLatin1(ProductInfo::MailAddress));
            OpenInDesktop(url);
            // The release is consumed once the link has been opened.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void f_wizard::showEvent(QShowEvent* event) {
    // A fixed frame inside the main window: no minimise or maximise button.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QWidget::showEvent(event);
}

void f_wizard::mouseMoveEvent(QMouseEvent* event) {
    // A move reported to the window itself means the pointer is off both links.
    setLinkUnderlined(lblink1, false);
    setLinkUnderlined(lblink2, false);
    QWidget::mouseMoveEvent(event);
}
