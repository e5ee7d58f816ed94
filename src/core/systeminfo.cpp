/*
 * Collects label and value pairs about the operating system, Qt, the data folder and both database
 * files, and shows them as a read-only form in a modal dialog. SystemFacts reads the MManager
 * paths each time it is called, so the sizes are current when the window opens.
 * ShowSystemInfoWindow turns each fact into a bold label and a selectable value, adds an OK row,
 * fixes the window to its contents' size and blocks in exec() until the window closes.
 */
#include "core/systeminfo.h"
#include "core/dialogbuttons.h"
#include "core/mmanager.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {
QString FileSizeText(const QString& path) {
    const QFileInfo info(path);
    // A missing file shows its path instead of a size, so a wrong folder can be seen at once.
    if (!info.exists())
        return QStringLiteral("file non trovato: ") + QDir::toNativeSeparators(path);
    const QLocale locale;
    // Both a rounded and an exact size: in an English locale, 1536 bytes reads "1.50 KiB (1,536
    // byte)".
    return locale.formattedDataSize(info.size()) + QStringLiteral(" (") + locale.toString(info.size()) +
           QStringLiteral(" byte)");
}
} // namespace

QList<SystemFact> SystemFacts() {
    return {
        {QStringLiteral("Sistema operativo"), QSysInfo::prettyProductName()},
        {QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
        {QStringLiteral("Architettura del processore"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("Versione di Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("Cartella dei dati"), QDir::toNativeSeparators(MManager::AppFolder)},
        {QStringLiteral("Base dati dei valori"), FileSizeText(MManager::DataDatabasePath)},
        {QStringLiteral("Base dati di configurazione"), FileSizeText(MManager::ConfigDatabasePath)},
    };
}

void ShowSystemInfoWindow(QWidget* parent) {
    // CustomizeWindowHint with only the title and close hints leaves the window without minimise
    // or maximise buttons.
    QDialog window(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setObjectName(QStringLiteral("frmSysInfo"));
    window.setWindowTitle(QStringLiteral("Informazioni di Sistema"));
    // The form has no parent until it is added to the window's layout, which then owns it.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    for (const SystemFact& fact : SystemFacts()) {
        auto* label = new QLabel(fact.label + QLatin1Char(':'), &window);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* value = new QLabel(fact.value, &window);
        // Selectable, so the facts can be copied into a report.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        form->addRow(label, value);
    }
    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = DialogButtonRow(&window, {{&ok, QStringLiteral("&OK"), QString(), true, "cmdOK"}});
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window takes its contents' size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitCaption(&window);
    // Blocks until OK or close; the window lives on the stack, so it and its labels are destroyed
    // when this returns.
    window.exec();
}
