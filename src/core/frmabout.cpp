/*
 * The About dialog: its labels come from MakeProductLabel and are stacked by nested layouts. The
 * title and version texts are filled by Form_Load at the end of the constructor. The two link
 * labels act as hyperlinks through the dialog's event filter. Moving the pointer over a link
 * underlines it, and moving it over the dialog's own area clears both underlines. A left-button
 * release on a link opens the web page or a mail message through OpenInDesktop. System Info runs
 * the program named in the settings store and falls back to the program's own system information
 * window.
 */
#include "core/frmabout.h"
#include "core/frmsplash.h"
#include "core/helpers.h"
#include "core/pictures.h"
#include "core/productinfo.h"
#include "core/seams.h"
#include "core/systeminfo.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

// Reads "keyName/valueName" from the user settings store; for example "SystemInfo" and "PATH" read
// "SystemInfo/PATH". The value is written even when false is returned, and a stored empty string
// counts as absent.
bool GetKeyValue(const QString& keyName, const QString& valueName, QString& value) {
    const QSettings store = UserSettingsStore();
    const QVariant v = store.value(keyName + QLatin1Char('/') + valueName);
    value = v.toString();
    return v.isValid() && !value.isEmpty();
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Informazioni su Velantis ..."));
    setFixedSize(377, 328); // 5655 x 4920 twips
    // Tracking lets mouseMoveEvent arrive with no button held, so the dialog can clear the link
    // underlines as soon as the pointer leaves a link.
    setMouseTracking(true);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(ProgramPicture("velantis").pixmap(32, 32));
    // Colours are 0xBBGGRR: 0x0000C0 gives red 192, green 0, blue 0, while 0xC00000 below gives
    // blue 192.
    lblTitle = MakeProductLabel(this, "lblTitle", QString(), 20.25, true, 0x0000C0);
    lblVersion = MakeProductLabel(this, "lblVersion", QString(), 11.25, true, 0xC00000);
    lblDescription =
        MakeProductLabel(this, "lblDescription",
                         QStringLiteral("Sistema per l'Analisi Tecnica e la Gestione Avanzata dei "
                                        "Portafogli di Titoli e Fondi Comuni di Investimento"),
                         11.25, true, 0x800000);
    // Wrapping keeps the long description inside the dialog's fixed width.
    lblDescription->setWordWrap(true);
    lblDisclaimer = MakeProductLabel(this, "lblDisclaimer", QString::fromUtf8(ProductInfo::LegalNotice), 9,
                                     true, 0x800000);
    lblDisclaimer->setWordWrap(true);
    lblink1 = MakeProductLabel(this, "lblink1", QString::fromUtf8(ProductInfo::WebPage), 9, false, 0xC00000);
    lblink2 =
        MakeProductLabel(this, "lblink2", QString::fromUtf8(ProductInfo::MailAddress), 9, false, 0xC00000);
    // Mouse tracking is needed so that plain moves reach the filter. The dialog filters both
    // labels' events, which is where hover and click are handled.
    for (QLabel* l : {lblink1, lblink2}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Chiudi la finestra e torna al Programma"));
    // OK is the default button, and System Info has auto-default off, so Enter keeps pressing OK
    // even while System Info has the focus.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setToolTip(QStringLiteral("Apri la Finestra delle Informazioni di Sistema"));
    cmdSysInfo->setAutoDefault(false);

    // Builds a sunken horizontal rule; two of them in a row below make a double line.
    auto line = [this]() {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    };
    auto* head = new QHBoxLayout;
    head->addWidget(picIcon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblTitle);
    titles->addWidget(lblVersion);
    head->addLayout(titles, 1);
    auto* links = new QVBoxLayout;
    links->addWidget(lblink1);
    links->addWidget(lblink2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* foot = new QHBoxLayout;
    foot->addLayout(links, 1);
    foot->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(lblDescription);
    layout->addWidget(line());
    layout->addWidget(line());
    // The stretch gives the disclaimer whatever height the fixed size leaves over.
    layout->addWidget(lblDisclaimer, 1);
    layout->addLayout(foot);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    // Runs after every label exists, since it writes into lblTitle and lblVersion, which are
    // created empty.
    Form_Load();
}

void frmAbout::Form_Load() {
    // For example, Major 3, Minor 1 and Revision 7 give "Versione 3.1.7".
    lblVersion->setText(QStringLiteral("Versione %1.%2.%3")
                            .arg(ProductInfo::Major)
                            .arg(ProductInfo::Minor)
                            .arg(ProductInfo::Revision));
    lblTitle->setText(QString::fromUtf8(ProductInfo::Title));
}

void frmAbout::cmdOK_Click() {
    accept();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::lblink1_Click() {
    OpenInDesktop(QUrl(QString::fromUtf8(ProductInfo::WebPage)));
}

void frmAbout::lblink2_Click() {
    // The mailto: prefix turns the bare address into a URL the desktop can hand to its mail
    // handler.
    OpenInDesktop(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(ProductInfo::MailAddress)));
}

void frmAbout::StartSysInfo() {
    // The path of a system information program, kept in the settings store.
    QString path;
    // Short-circuits: the program is started only if the key holds a non-empty path to an
    // executable file. A missing key, a path that is not executable, or a failed start all fall
    // through to the built-in window.
    if (GetKeyValue(QStringLiteral("SystemInfo"), QStringLiteral("PATH"), path) &&
        QFileInfo(path).isExecutable() && Seams::shell().startProgram(path, {}))
        return;
    // Without a program of its own choice the user sees the system's facts in a window of ours.
    ShowSystemInfoWindow(this);
}

// The font is set only when the underline state really changes, so a stream of moves does not
// reassign it at every event.
void frmAbout::setUnderlined(QLabel* label, bool on) {
    QFont f = label->font();
    if (f.underline() != on) {
        f.setUnderline(on);
        label->setFont(f);
    }
}

// The filter consumes moves over the links, so moves that reach this handler are off both links.
void frmAbout::mouseMoveEvent(QMouseEvent* event) {
    setUnderlined(lblink1, false);
    setUnderlined(lblink2, false);
    QDialog::mouseMoveEvent(event);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == lblink1 || label == lblink2)) {
        if (event->type() == QEvent::MouseMove) {
            setUnderlined(label, true);
            return true; // not passed on to the window, which would clear the underline again
        }
        // Only a left-button release counts as a click. A release that merely ends a press begun
        // before a busy operation is skipped, as EndsPressBegunBefore reports.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            !EndsPressBegunBefore(event)) {
            if (label == lblink1)
                lblink1_Click();
            else
                lblink2_Click();
            // Consumed so the label does not also handle the release.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
