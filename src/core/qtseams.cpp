#include "core/qtseams.h"
#include "core/dialogbuttons.h"
#include "core/screenfit.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>

// The window a box stands over, and which is active again after it: the active one; when none is
// (a command tip or another modal window has just ended, and the window manager has not yet made the
// window under it active again), that window; when the active one was just hidden (a window refused
// as it opened, the kept chooser), the frame.
static QWidget* dialogParent() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible())
        return active;
    if (QWidget* coming = WindowComingActive())
        return coming;
    QWidget* frame = MainWidget();
    return frame && frame->isVisible() ? frame : active;
}

QMessageBox::StandardButton QtDialogs::messageBox(const Message& m) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (m.icon) {
    case Icon::Information: icon = QMessageBox::Information; break;
    case Icon::Exclamation: icon = QMessageBox::Warning; break;
    case Icon::Critical: icon = QMessageBox::Critical; break;
    case Icon::Question: icon = QMessageBox::Question; break;
    case Icon::None: break;
    }
    const QPointer<QWidget> over = dialogParent();
    QMessageBox box(icon, m.title, m.text, m.buttons, over);
    // The program's texts carry names as the user typed them: a name that looks like markup is shown as typed.
    box.setTextFormat(Qt::PlainText);
    CentreOnScreen(&box); // as the desktop's own message boxes open, whatever window asks
    if (m.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(m.defaultButton);
    const int answer = box.exec();
    ActivateAgain(over);
    return static_cast<QMessageBox::StandardButton>(answer);
}

std::optional<QString> QtDialogs::inputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    const QPointer<QWidget> over = dialogParent();
    QInputDialog box(over);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    (void)box.sizeHint(); // the dialog builds its layout on the first size question
    FitCaption(&box);     // the long captions of the program's questions stay whole
    // Wide enough also for the text it offers, which the box's own size would cut.
    const int forText = std::min(640, box.fontMetrics().horizontalAdvance(defaultText) + 60);
    if (box.width() < forText)
        box.resize(forText, box.height());
    const int answer = box.exec();
    ActivateAgain(over);
    if (answer != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QStringList QtDialogs::openFiles(const QString& title, const QString& folder, const QString& filter,
                                 bool multiSelect) {
    const QPointer<QWidget> over = dialogParent();
    const QStringList chosen = multiSelect ? QFileDialog::getOpenFileNames(over, title, folder, filter)
                                           : QStringList{QFileDialog::getOpenFileName(over, title, folder, filter)};
    ActivateAgain(over);
    return chosen.value(0).isEmpty() ? QStringList{} : chosen;
}

QString QtDialogs::saveFileDialog(const QString& title, const QString& suggested, const QString& filter,
                                  const QString& defaultSuffix) {
    const QPointer<QWidget> over = dialogParent();
    QFileDialog dialog(over, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added before the dialog checks for an existing file, so that its question names the file
    // that is written.
    dialog.setDefaultSuffix(defaultSuffix);
    const int answer = dialog.exec();
    ActivateAgain(over);
    if (answer != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial, const QString& title) {
    const QPointer<QWidget> over = dialogParent();
    const QColor c = QColorDialog::getColor(initial, over, title);
    ActivateAgain(over);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool QtDialogs::printerSetup(QPrinter* printer) {
    const QPointer<QWidget> over = dialogParent();
    QPrintDialog dialog(printer, over);
    // The printer is chosen and set up here, a PDF file being one choice; what is printed is a
    // window, whole.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    const int answer = dialog.exec();
    ActivateAgain(over);
    return answer == QDialog::Accepted;
}

QDate SystemClock::today() const { return QDate::currentDate(); }
QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }
void SystemClock::pause(int milliseconds) {
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool DesktopShell::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

QString DesktopShell::missingOpener() const {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt opens every document and address through xdg-open, where there is no portal; without it
    // only a few browsers found by name open web pages.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return QStringLiteral("xdg-open (pacchetto xdg-utils)");
#endif
    return {};
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

void QtSoundPlayer::beep() { QApplication::beep(); }

void QtSoundPlayer::playWav(const QString& path) {
    // One effect per call, so sounds of windows opened together overlap; each goes when it has
    // stopped or could not load. A missing file or no sound device is silent.
    if (!QFileInfo(path).isFile() || !QCoreApplication::instance())
        return;
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

HttpFetcher::Reply QtHttpFetcher::fetch(const QUrl& url, int timeoutMs, qint64 maxBytes) {
    // A manager per fetch: nothing network-related outlives the call or the application object.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
    // The body is taken as it comes, so a page larger than the limit never sits whole in memory.
    auto take = [&] {
        if (tooLarge || !reply->isOpen())
            return;
        body += reply->readAll();
        if (body.size() > maxBytes) {
            tooLarge = true;
            body.clear();
            reply->abort(); // finishes the reply, which ends the loop
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    limit.start(qMax(0, timeoutMs));
    if (!reply->isFinished())
        loop.exec();
    take();
    Reply out;
    if (tooLarge)
        out.result = Result::failure(QStringLiteral("La risposta di %1 supera la dimensione massima di %2 byte")
                                         .arg(url.toDisplayString())
                                         .arg(maxBytes));
    else if (timedOut)
        out.result = Result::failure(QStringLiteral("Nessuna risposta da %1 entro %2 secondi")
                                         .arg(url.toDisplayString())
                                         .arg(timeoutMs / 1000.0));
    else if (reply->error() != QNetworkReply::NoError)
        out.result = Result::failure(reply->errorString());
    else
        out.body = std::move(body);
    return out;
}
