/*
 * Shows three pages of optimisation advice in a modal dialog. The constructor builds the white
 * panel and three buttons, then reads rows 1 to 6 of columns 3 and 4 of the composition window's
 * grid. It passes them to DefAll to make the pages and shows page 0. The next and previous buttons
 * move AdviceIndex between 0 and 2 and call showPage, which copies that page's title and text into
 * the two labels. OK and Esc both end the dialog with Accepted.
 */
#include "portfolio/frmtip.h"

#include "core/pictures.h"
#include "core/windowregistry.h"
#include "portfolio/analysisgrid.h"
#include "portfolio/f_anapp.h"
#include "portfolio/portfolionames.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

// Rows 1 to 6 of a column of the composition grid as they stand; empty without the window.
std::array<QString, 6> CompositionColumn(int column) {
    std::array<QString, 6> out;
    const auto* composition =
        qobject_cast<f_anapp*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::CompositionAnalysis)));
    if (!composition)
        return out;
    for (int row = 1; row <= 6; ++row)
        out[row - 1] = GridCellText(composition->grid(), row, column);
    return out;
}

QPushButton* TipButton(QWidget* parent, const QString& caption, const QString& tip, int top) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(TwipsRect(4380, top, 1095, 375));
    b->setToolTip(tip);
    return b;
}

} // namespace

// With CustomizeWindowHint only the hints named are kept, so the title bar shows a title but no
// close or other buttons.
frmTip::frmTip(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QLatin1String(PortfolioNames::Advisor));
    setWindowTitle(QStringLiteral("Suggerimenti per l'Ottimizzazione ..."));
    // The twips 5565 by 3750 divided by 15 give a fixed size of 371 by 250 pixels.
    setFixedSize(5565 / 15, 3750 / 15);

    auto* panel = new QFrame(this);
    panel->setGeometry(TwipsRect(120, 120, 4095, 3555));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto* icon = new QLabel(panel);
    icon->setGeometry(2, 2, 32, 32);
    icon->setPixmap(ProgramPicture("tip").pixmap(32, 32));
    l_title = new QLabel(panel);
    l_title->setGeometry(TwipsRect(540, 180, 2655, 255));
    QFont bold = l_title->font();
    bold.setBold(true);
    l_title->setFont(bold);
    l_text = new QLabel(panel);
    l_text->setGeometry(TwipsRect(60, 660, 3975, 2775));
    l_text->setWordWrap(true);
    l_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdOK = TipButton(this, QStringLiteral("&OK"), QStringLiteral("Chiudi la Finestra"), 180);
    cmdNextTip = TipButton(this, QStringLiteral("&Successivo"),
                           QStringLiteral("Visualizza il Suggerimento successivo"), 780);
    preced = TipButton(this, QStringLiteral("&Precedente"),
                       QStringLiteral("Visualizza il Suggerimento precedente"), 1260);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::cmdNextTip_Click);
    connect(preced, &QPushButton::clicked, this, &frmTip::preced_Click);

    // Centred on the screen's available area using rect(), which already has the fixed size.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    pages_ = DefAll(CompositionColumn(3), CompositionColumn(4));
    AdviceIndex = 0;
    showPage();
}

void frmTip::showPage() {
    l_title->setText(pages_.AdviceTitle[AdviceIndex]);
    // The pages end their lines with a carriage return; the label breaks lines on a line feed.
    QString text = pages_.AdviceText[AdviceIndex];
    l_text->setText(text.replace(QChar(13), QChar(10)));
}

void frmTip::cmdNextTip_Click() {
    // Clamped at the third page, so from index 2 a further click shows page 2 again.
    AdviceIndex = std::min<qint16>(AdviceIndex + 1, 2);
    showPage();
}

void frmTip::preced_Click() {
    AdviceIndex = std::max<qint16>(AdviceIndex - 1, 0);
    showPage();
}

void frmTip::cmdOK_Click() {
    done(QDialog::Accepted);
}
