#include "alarms/f_alarm.h"
#include "core/mmanager.h"
#include "core/pictures.h"
#include "core/seams.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
QPixmap alarmPicture(const char* name) {
    return QIcon(QStringLiteral(":/alarms/") + QLatin1String(name) + QStringLiteral(".svg")).pixmap(32, 32);
}

// The window as designed: the text's box, the button beside it, the whole window.
const QRect kTextBox(56, 4, 329, 53);
const QPoint kButtonAt(398, 10);
const QSize kDesignedSize(499, 61);
constexpr int kWrapSlack = 4;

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
    setFixedSize(kDesignedSize);

    image1 = imageLabel(this, "image1", "takeprofit");
    image2 = imageLabel(this, "image2", "stoploss");
    image3 = imageLabel(this, "image3", "crossdown");
    image4 = imageLabel(this, "image4", "crossup");

    msgtext = new QLabel(this);
    msgtext->setObjectName(QStringLiteral("msgtext"));
    msgtext->setGeometry(kTextBox);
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
    cmdChiudi->setGeometry(QRect(kButtonAt, QSize(92, 40)));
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

QSize f_alarm::textSizeAt(int width) const {
    const int frame = msgtext->frameWidth();
    const QRectF room(0, 0, width - 2 * frame, 1e6);
    const QRectF used = QFontMetricsF(msgtext->font(), msgtext)
                            .boundingRect(room, int(msgtext->alignment()) | Qt::TextWordWrap, msgtext->text());
    return {int(std::ceil(used.width())) + 2 * frame, int(std::ceil(used.height())) + 2 * frame};
}

void f_alarm::setMessage(const QString& text) {
    msgtext->setText(text);
    const auto fits = [&](int width, int height) {
        const QSize need = textSizeAt(width);
        return need.width() <= width && need.height() <= height;
    };
    if (fits(kTextBox.width(), kTextBox.height()))
        return; // the window as designed
    // Room on the screen, less the window manager's title bar and borders, for the box of the text;
    // the pictures and the button keep their places beside it.
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenRoom = shownOn ? shownOn->availableGeometry().size() : QSize(1024, 768);
    const int decoration = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16;
    const int widest = std::max(kTextBox.width(), screenRoom.width() - 16 - (kDesignedSize.width() - kTextBox.width()));
    const int tallest = std::max(kTextBox.height(), screenRoom.height() - decoration - (kDesignedSize.height() - kTextBox.height()));
    if (!fits(widest, 1 << 20)) {
        // A word wider than the screen allows (an address, say) may break anywhere.
        QString breakable;
        const QFontMetricsF metrics(msgtext->font(), msgtext);
        for (const QString& word : text.split(QLatin1Char(' '))) {
            if (!breakable.isEmpty())
                breakable += QLatin1Char(' ');
            if (metrics.horizontalAdvance(word) < widest - 2 * msgtext->frameWidth())
                breakable += word;
            else
                for (const QChar c : word)
                    breakable += QString(c) + QChar(0x200B);
        }
        msgtext->setText(breakable);
    }
    const QFontMetricsF metrics(msgtext->font(), msgtext);
    // Drawn at the screen's own pixels (a scale of 2, say) a line may come out a pixel taller than
    // measured: a pixel a line to spare.
    const auto heightAt = [&](int width) {
        const int measured = textSizeAt(width).height();
        return std::max(measured + qRound(measured / metrics.lineSpacing()) + 2, kTextBox.height());
    };
    int width = 0, height = 0, boxWidth = 0, boxHeight = 0;
    if (fits(widest, tallest)) {
        // The narrowest box, no narrower than designed, that holds the wrapped text within the
        // screen's height: the window grows in height first.
        int low = kTextBox.width(), high = widest;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (fits(mid, tallest))
                high = mid;
            else
                low = mid + 1;
        }
        width = boxWidth = low;
        height = boxHeight = heightAt(width);
    } else {
        // Taller than the screen at any width: the window takes the screen's height and the text
        // scrolls in its box, as wide as its lines need beside the scroll bar (and a few pixels
        // more, so the label's own layout does not wrap its widest line once again).
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        width = std::clamp(textSizeAt(widest - bar).width() + kWrapSlack, kTextBox.width() - bar, widest - bar);
        height = heightAt(width);
        boxWidth = width + bar;
        boxHeight = tallest;
        if (!textScroll) {
            textScroll = new QScrollArea(this);
            textScroll->setObjectName(QStringLiteral("msgscroll"));
            textScroll->setFrameShape(QFrame::NoFrame);
            textScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            textScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            textScroll->setWidget(msgtext);
        }
        textScroll->setGeometry(kTextBox.x(), kTextBox.y(), boxWidth, boxHeight);
    }
    const int grownBy = boxWidth - kTextBox.width();
    if (textScroll)
        msgtext->resize(width, height);
    else
        msgtext->setGeometry(kTextBox.x(), kTextBox.y(), width, height);
    cmdChiudi->move(kButtonAt.x() + grownBy, kButtonAt.y());
    setFixedSize(kDesignedSize.width() + grownBy, kDesignedSize.height() + boxHeight - kTextBox.height());
}

void ShowAlarm(const QString& text, const QString& caption, qint16 kind) {
    auto* window = new f_alarm();
    QLabel* const images[] = {window->image2, window->image1, window->image3, window->image4};
    if (kind >= 0 && kind <= 3) {
        for (int i = 0; i < 4; ++i)
            images[i]->setVisible(i == kind);
        window->setWindowIcon(QIcon(images[kind]->pixmap()));
    }
    window->setWindowTitle(caption);
    window->setMessage(text);
    // All alarms open centred, the last one raised on top.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}
