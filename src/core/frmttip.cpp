/*
 * The modal tip dialog: a white panel holding a picture, a red bold title and the tip text. Below
 * it sit a wrapping check box, the Continua and Annulla buttons, and a hint about the Preferences.
 * Continua and Esc both end the dialog as Accepted. Annulla sets MManager::TipResult to 0 and ends
 * it as Rejected. Ticking the box immediately asks SwitchTipOff to disable the tip numbered
 * tipRN_. The window is kWidth wide and as tall as the layout needs at that width.
 */
#include "core/frmttip.h"
#include "core/commandtip.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/pictures.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {
// The tip window's fixed width in pixels; its height is derived from it.
constexpr int kWidth = 480;

// A check box whose text wraps onto further lines inside the width it is given.
class WrappingCheckBox : public QCheckBox {
public:
    // A Minimum vertical policy with height-for-width lets the layout ask heightForWidth for the
    // height at the width it assigns.
    WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The text is wrapped in the width left of the indicator, kept at least 1 so it is never
        // zero or negative. For example, width 300 with textLeft 20 wraps at 280; 10000 only caps
        // the measured height.
        const QRect lines = fontMetrics().boundingRect(QRect(0, 0, qMax(1, width - textLeft()), 10000),
                                                       Qt::TextWordWrap, text());
        // Never shorter than a standard one-line check box; 2 pixels are added as a margin.
        return qMax(QCheckBox::sizeHint().height(), lines.height() + 2);
    }
    QSize sizeHint() const override {
        // As wide as the text on one line; the layout narrows it and asks heightForWidth.
        return {textLeft() + fontMetrics().horizontalAdvance(text()) + 2, QCheckBox::sizeHint().height()};
    }
    // The box can shrink no narrower than its longest space-separated word plus the indicator, so
    // no word is ever cut.
    QSize minimumSizeHint() const override {
        int longestWord = 0;
        for (const QString& w : text().split(QLatin1Char(' ')))
            longestWord = qMax(longestWord, fontMetrics().horizontalAdvance(w));
        return {textLeft() + longestWord + 2, QCheckBox::sizeHint().height()};
    }

protected:
    // The whole widget is clickable, so any wrapped line toggles the box, not just the area of the
    // first line.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The caption is saved and cleared, so the style draws only the indicator and the text is
        // drawn wrapped below.
        const QString caption = opt.text;
        opt.text.clear();
        // The box itself at the top, level with the first line of text.
        opt.rect.setHeight(QCheckBox::sizeHint().height());
        p.drawControl(QStyle::CE_CheckBox, opt);
        const QRect textRect = rect().adjusted(textLeft(), 0, 0, 0);
        // TextShowMnemonic draws the "&" shortcut as an underlined letter, as a normal check box
        // would.
        style()->drawItemText(&p, textRect,
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                              palette(), isEnabled(), caption, QPalette::WindowText);
    }

private:
    // The horizontal offset of the text: the style's indicator width plus the gap between the
    // indicator and the label.
    int textLeft() const {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        return style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this) +
               style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
    }
};
} // namespace

frmTTip::frmTTip(qint64 tipRN, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      tipRN_(tipRN) {
    setObjectName(QStringLiteral("frmTTip"));
    setWindowTitle(QStringLiteral("Suggerimenti sul Comando ..."));
    setModal(true);

    // The auto-filled white window colour makes the panel stand out from the dialog's background.
    auto* panel = new QFrame(this);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setFrameShape(QFrame::StyledPanel);
    l_title = new QLabel(title, panel);
    l_title->setObjectName(QStringLiteral("l_title"));
    QFont bold = l_title->font();
    bold.setBold(true);
    l_title->setFont(bold);
    l_title->setStyleSheet(QStringLiteral("color: red;"));
    l_title->setWordWrap(true);
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(ProgramPicture("tip").pixmap(32, 32));
    l_text = new QLabel(text, panel);
    l_text->setObjectName(QStringLiteral("l_text"));
    l_text->setWordWrap(true);
    l_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l_text->setStyleSheet(QStringLiteral("color: black;"));
    auto* pl = new QGridLayout(panel);
    // The picture spans both rows, top-aligned, beside the title and the text.
    pl->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    pl->addWidget(l_title, 0, 1);
    pl->addWidget(l_text, 1, 1);
    // The text column takes the spare width and the text row the spare height.
    pl->setColumnStretch(1, 1);
    pl->setRowStretch(1, 1);

    Check1 = new WrappingCheckBox(QStringLiteral("Non visualizzare più questo messaggio in futuro"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    auto* Label2 = new QLabel(
        QStringLiteral(
            "Per attivare o disattivare tutti i messaggi di aiuto secondo i tre livelli presenti nel "
            "programma, utilizzare la finestra di impostazione delle Preferenze dal Menù Utilità ..."),
        this);
    Label2->setObjectName(QStringLiteral("Label2_0"));
    Label2->setWordWrap(true);

    // The connects below use cmdOK and annulla, whose addresses are handed to this row together
    // with Check1.
    QHBoxLayout* buttons =
        DialogButtonRow(this,
                        {{&cmdOK, QStringLiteral("&Continua"),
                          QStringLiteral("Chiudi la finestra ed esegui il Comando"), true, "cmdOK"},
                         {&annulla, QStringLiteral("&Annulla"),
                          QStringLiteral("Chiudi la finestra senza eseguire il Comando"), false, "annulla"}},
                        Check1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    layout->addWidget(Label2);

    connect(cmdOK, &QPushButton::clicked, this, &frmTTip::cmdOK_Click);
    connect(annulla, &QPushButton::clicked, this, &frmTTip::annulla_Click);
    connect(Check1, &QCheckBox::clicked, this, &frmTTip::Check1_Click);

    // The width is the window's own; the height is what the texts need there, so a short tip
    // leaves no empty panel and a long one grows downwards.
    setFixedSize(kWidth, layout->heightForWidth(kWidth));
    // Centred on the primary screen's available area once the final size is known; with no screen,
    // the default position stays.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void frmTTip::cmdOK_Click() {
    done(QDialog::Accepted);
}

void frmTTip::annulla_Click() {
    // Records the cancel in MManager::TipResult before closing; Continua leaves that value
    // unchanged.
    MManager::TipResult = 0;
    done(QDialog::Rejected);
}

// Routes Esc through cmdOK_Click, so the dialog ends as Accepted.
void frmTTip::reject() {
    cmdOK_Click();
}

// Runs on every click, whether checking or clearing, calling SwitchTipOff again with this tip's
// number. A failed result's error text is passed to ShowError.
void frmTTip::Check1_Click() {
    // Only switches off: clearing the box again does not bring the tip back.
    if (const Result r = SwitchTipOff(tipRN_); !r)
        ShowError(r.error());
}
