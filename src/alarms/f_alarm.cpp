#include "alarms/f_alarm.h"
#include "core/mmanager.h"
#include "core/pictures.h"
#include "core/seams.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
QPixmap alarmPicture(const char* name) {
    return QIcon(QStringLiteral(":/alarms/") + QLatin1String(name) + QStringLiteral(".svg")).pixmap(32, 32);
}

QLabel* imageLabel(QWidget* parent, const char* objectName, const char* picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setGeometry(12, 12, 32, 32);
    label->setPixmap(alarmPicture(picture));
    return label;
}
} // namespace

f_alarm::f_alarm() : QDialog(nullptr) {
    setObjectName(QStringLiteral("f_alarm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Allarme o Segnalazione ..."));
    setWindowIcon(QIcon(alarmPicture("warning")));
    setFixedSize(499, 61);

    image1 = imageLabel(this, "image1", "takeprofit");
    image2 = imageLabel(this, "image2", "stoploss");
    image3 = imageLabel(this, "image3", "crossdown");
    image4 = imageLabel(this, "image4", "crossup");

    msgtext = new QLabel(this);
    msgtext->setObjectName(QStringLiteral("msgtext"));
    msgtext->setGeometry(56, 4, 329, 53);
    msgtext->setFrameShape(QFrame::Box);
    msgtext->setWordWrap(true);
    msgtext->setTextFormat(Qt::PlainText); // a note is shown as typed, never as markup
    msgtext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    msgtext->setAutoFillBackground(true);
    QPalette text = msgtext->palette();
    text.setColor(QPalette::Window, Qt::white);
    text.setColor(QPalette::WindowText, QColor(192, 0, 0));
    msgtext->setPalette(text);
    QFont textFont = font();
    textFont.setPointSizeF(9.75);
    msgtext->setFont(textFont);

    cmdChiudi = new QPushButton(ThemeIcon("window-close"), QStringLiteral("&Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setGeometry(398, 10, 92, 40);
    cmdChiudi->setToolTip(QStringLiteral("Chiudi la finestra di Allarme"));
    QFont bold = font();
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    cmdChiudi->setFont(bold);
    cmdChiudi->setDefault(true);
    connect(cmdChiudi, &QPushButton::clicked, this, &f_alarm::cmdChiudi_Click);

    Form_Load();
}

void f_alarm::Form_Load() {
    // A missing file or no sound device leaves the window silent.
    Seams::sound().playWav(MManager::AppFolder + QStringLiteral("ding.wav"));
}

void f_alarm::cmdChiudi_Click() { close(); }

void ShowAlarm(const QString& text, const QString& caption, qint16 kind) {
    auto* window = new f_alarm();
    // All alarms open at the same centred place, the last one raised on top.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    QLabel* const images[] = {window->image2, window->image1, window->image3, window->image4};
    if (kind >= 0 && kind <= 3) {
        for (int i = 0; i < 4; ++i)
            images[i]->setVisible(i == kind);
        window->setWindowIcon(QIcon(images[kind]->pixmap()));
    }
    window->setWindowTitle(caption);
    window->msgtext->setText(text);
    window->raise();
    window->activateWindow();
}
