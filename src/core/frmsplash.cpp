/*
 * Builds coloured product labels, used both by the splash and by the About dialog, and the splash
 * window itself. The splash is a frameless, always-on-top window of fixed size whose labels sit at
 * absolute positions over a picture drawn in paintEvent. Form_Load fills the texts, then sizes
 * several labels to their text and right-aligns them, so it must run before centring and showing.
 * showPainted shows the window and waits for it to be exposed, so the splash is already visible
 * before the caller blocks.
 */
#include "core/frmsplash.h"
#include "core/fonts.h"
#include "core/pictures.h"
#include "core/productinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

QLabel* MakeProductLabel(QWidget* parent, const char* name, const QString& text, double points, bool bold,
                         unsigned bgr) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(ProgramFont(points, bold));
    // The channels are unpacked from 0xBBGGRR; for example, 0x400040 gives red 0x40, green 0 and
    // blue 0x40.
    const QColor c(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                   static_cast<int>((bgr >> 16) & 0xFF));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    // A translucent background lets the splash picture show through around the text.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // Every label below is placed in absolute pixels inside this fixed area.
    setFixedSize(500, 287); // 7500 x 4305 twips

    lblProductName = MakeProductLabel(this, "lblProductName", QString(), 36, true, 0x0000C0);
    lblProductName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblProductName->setGeometry(150, 20, 330, 70);
    lblVersion = MakeProductLabel(this, "lblVersion", QString(), 15.75, true, 0xC00000);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPlatform = MakeProductLabel(this, "lblPlatform", QStringLiteral("Per Linux"), 11.25, true, 0xC00000);
    lblPlatform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWarning = MakeProductLabel(this, "lblWarning",
                                  QStringLiteral("Sistema per l'Analisi Tecnica e la Gestione Avanzata dei "
                                                 "Portafogli di Titoli e Fondi Comuni di Investimento"),
                                  9, true, 0x808000);
    lblWarning->setWordWrap(true);
    lblWarning->setGeometry(20, 190, 220, 80);
    lblCompanyProduct = MakeProductLabel(this, "lblCompanyProduct", QString::fromUtf8(ProductInfo::Maker), 12,
                                         true, 0x800000);
    Label2 =
        MakeProductLabel(this, "Label2", QString::fromUtf8(ProductInfo::LegalNotice), 8.25, true, 0x400040);
    Label2->setWordWrap(true);
    Label2->setGeometry(255, 200, 230, 50);
    Label1 = MakeProductLabel(this, "Label1",
                              QString::fromUtf8(ProductInfo::WebPage) + QStringLiteral("  ") +
                                  QString::fromUtf8(ProductInfo::MailAddress),
                              8.25, false, 0x400040);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(150, 255, 335, 20);

    Form_Load();
    // Centred on the primary screen's available area; for example, 1920x1040 has its centre at
    // (959,519), the window's at (249,143), so it moves to (710,376). With no screen, the window
    // keeps its default place.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void frmSplash::Form_Load() {
    // Only the major number is shown, so Major 3 gives "Versione v3".
    lblVersion->setText(QStringLiteral("Versione v") + QString::number(ProductInfo::Major));
    lblProductName->setText(QString::fromUtf8(ProductInfo::Title));
    // Sized to their text, right-aligned under the product name.
    lblVersion->adjustSize();
    // The right edge is kept at x 480, so a label 120 wide starts at 360.
    lblVersion->move(480 - lblVersion->width(), 95);
    lblPlatform->adjustSize();
    // Sits 4 pixels below the version label, whatever height that label took.
    lblPlatform->move(480 - lblPlatform->width(), 95 + lblVersion->height() + 4);
    lblCompanyProduct->adjustSize();
    lblCompanyProduct->move(485 - lblCompanyProduct->width(), 175);
}

void frmSplash::showPainted() {
    show();
    raise();
    // The window system maps the window on its own time; a repaint before the expose reaches
    // nothing on screen. Only paint and window-system events run meanwhile, no input.
    QElapsedTimer waited;
    waited.start();
    // windowHandle may still be null. The loop polls in slices of up to 20 ms and gives up after 3
    // seconds, painting anyway.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
    // Handles the paint just queued so it is on screen before the caller's blocking work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The icon is asked for a pixmap at the window's size and drawn over the whole window
    // rectangle.
    p.drawPixmap(rect(), ProgramPicture("splash").pixmap(size()));
}
