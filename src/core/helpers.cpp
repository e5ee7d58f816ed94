#include "core/helpers.h"
#include "core/blanks.h"
#include "core/mmanager.h"
#include "core/numbertext.h"
#include "core/productinfo.h"
#include "core/seams.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QElapsedTimer>
#include <QSettings>
#include <QWidget>

namespace {
bool confirm(const QString& prompt, QMessageBox::StandardButton defaultButton) {
    Dialogs::Message m;
    m.text = prompt;
    m.title = QStringLiteral("Sei Sicuro ???");
    m.icon = Dialogs::Icon::Question;
    m.buttons = QMessageBox::Yes | QMessageBox::No;
    m.defaultButton = defaultButton;
    return Seams::dialogs().messageBox(m) == QMessageBox::Yes;
}

void setPointerBusy(bool busy) {
    if (!MManager::MainForm)
        return;
    if (QWidget* w = MManager::MainForm->widget()) {
        if (busy)
            w->setCursor(Qt::BusyCursor);
        else
            w->unsetCursor();
    }
}
} // namespace

void ShowStatus(const QString& text) {
    if (MManager::MainForm)
        MManager::MainForm->setStatusText(text);
}

bool ConfirmDefaultYes(const QString& prompt) { return confirm(prompt, QMessageBox::Yes); }
bool ConfirmDefaultNo(const QString& prompt) { return confirm(prompt, QMessageBox::No); }

void SetProgress(int value) {
    if (MManager::MainForm)
        MManager::MainForm->setProgress(qBound(0, value, 100));
}

void SetProgressBusy() {
    if (MManager::MainForm)
        MManager::MainForm->setProgressBusy();
}

QString PortfolioStatusText(const QString& name, const QString& manager) {
    return QStringLiteral("Portafoglio Attivo:   ") + name + QStringLiteral("   [") + manager + QStringLiteral("]");
}

QString NoPortfolioStatusText() {
    return QStringLiteral("Nessun Portafoglio Attivo.");
}

QString ActivePortfolioStatusText() {
    if (MManager::ActivePortfolioManager.isEmpty())
        return NoPortfolioStatusText();
    return PortfolioStatusText(MManager::ActivePortfolioName, MManager::ActivePortfolioManager);
}

void BeginBusy(const QString& text) {
    setPointerBusy(true);
    SetProgress(0);
    ShowStatus(text);
}

void EndBusy() {
    ShowStatus(ActivePortfolioStatusText());
    SetProgress(100);
    setPointerBusy(false);
    SetProgress(0);
}

void ShowStatusPause(const QString& text) {
    ShowStatus(text);
    if (MManager::MainForm)
        MManager::MainForm->repaintStatus();
    const QDateTime now = Seams::clock().now();
    const int msToNextSecond = 1000 - now.time().msec();
    Seams::clock().pause(msToNextSecond);
}

BusyScope::BusyScope(const QString& text) {
    if (MManager::Busy)
        return;
    MManager::Busy = true;
    acquired_ = true;
    BeginBusy(text);
}

BusyScope::~BusyScope() {
    if (!acquired_)
        return;
    EndBusy();
    MManager::Busy = false;
}

void ProcessEventsThrottled() {
    static QElapsedTimer timer;
    if (timer.isValid() && timer.elapsed() < 50)
        return;
    timer.start();
    QCoreApplication::processEvents();
}

QVariant ValueOrSpace(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral(" ");
    if (value.typeId() == QMetaType::QString) {
        const QString s = TrimBlanks(value.toString());
        return s.isEmpty() ? QStringLiteral(" ") : s;
    }
    return value;
}

QVariant NullToDefault(const QVariant& value, int kind) {
    if (!value.isNull())
        return value;
    switch (kind) {
    case 0: return QString();
    case 1: return 0;
    case 2: return QDate(1901, 1, 1);
    default: return QVariant();
    }
}

QString CleanNumberText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': case '\'': case 'L': case ' ': case ',': case ';': case '%': continue;
        default: out += c;
        }
    }
    return out;
}

QSettings UserSettingsStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(ProductInfo::Title),
                     QString::fromUtf8(ProductInfo::Title));
}

void MakeToolbarFlat(QWidget*) {}

namespace {
void showCaptioned(const QString& text, Dialogs::Icon icon) {
    Dialogs::Message m;
    m.text = text;
    m.title = MManager::MainCaption;
    m.icon = icon;
    Seams::dialogs().messageBox(m);
}
} // namespace

void ShowRefusal(const QString& text) {
    showCaptioned(text, Dialogs::Icon::Critical);
}

void ShowError(const QString& description) {
    showCaptioned(QStringLiteral("Errore: ") + description, Dialogs::Icon::Critical);
}

void OpenInDesktop(const QUrl& url) {
    if (url.isLocalFile()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        if (!QFileInfo::exists(url.toLocalFile()) || !Seams::shell().openUrl(url))
            ShowError(QStringLiteral("Impossibile aprire il file %1").arg(path));
        return;
    }
    if (!Seams::shell().openUrl(url))
        ShowError(QStringLiteral("Impossibile aprire l'indirizzo %1").arg(url.toString()));
}

NumberAnswer ReadNumberAnswer(const std::optional<QString>& answer, const QString& expected) {
    if (!answer)
        return {NumberAnswer::Cancelled, 0};
    if (answer->trimmed().isEmpty())
        return {NumberAnswer::Empty, 0};
    if (const std::optional<double> value = ReadTypedNumber(*answer))
        return {NumberAnswer::Number, *value};
    // A pasted page of text is quoted by its start only.
    constexpr qsizetype kQuoted = 40;
    const QString typed = answer->trimmed();
    const QString quoted = typed.size() > kQuoted ? typed.left(kQuoted) + QStringLiteral("...") : typed;
    ShowRefusal(QStringLiteral("\"%1\" non è un numero !!!   Digitare %2.").arg(quoted, expected));
    return {NumberAnswer::Refused, 0};
}

void ShowInformation(const QString& text) {
    showCaptioned(text, Dialogs::Icon::Information);
}
