// The chart's bitmap export and its templates.

#include "techchart/window/chartfiles.h"
#include "core/waitpointer.h"

#include "core/commandtip.h"
#include "core/converters.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "core/numbertext.h"
#include "core/securityparams.h"
#include "techchart/draw/charttools.h"
#include "techchart/window/area.h"
#include "techchart/window/f_grafse.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QImageWriter>
#include <QLineEdit>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace TechChart {

QString ProposedBitmapName(const QString& ticker, const QString& periodText) {
    static const std::pair<const char*, const char*> suffixes[] = {
        {"1 Mese", "_1M"},  {"2 Mesi", "_2M"}, {"3 Mesi", "_3M"}, {"4 Mesi", "_4M"},   {"5 Mesi", "_5M"},
        {"6 Mesi", "_6M"},  {"7 Mesi", "_7M"}, {"8 Mesi", "_8M"}, {"9 Mesi", "_9M"},   {"10 Mesi", "_10M"},
        {"1 Anno", "_1A"},  {"2 Anni", "_2A"}, {"3 Anni", "_3A"}, {"4 Anni", "_4A"},   {"5 Anni", "_5A"},
        {"6 Anni", "_6A"},  {"8 Anni", "_8A"}, {"10 Anni", "_10A"}};
    for (const auto& [text, suffix] : suffixes) {
        if (periodText != QLatin1String(text))
            continue;
        // The ticker comes from imported data: it must not lead the name into another folder.
        QString name = ticker.trimmed();
        for (QChar& ch : name)
            if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QChar(0))
                ch = QLatin1Char('_');
        return name + QLatin1String(suffix) + QStringLiteral(".bmp");
    }
    return {};
}

} // namespace TechChart

namespace {

} // namespace

QString f_grafse::periodText() const {
    // The period list, where the window has one.
    const auto* periods = findChild<QComboBox*>(QStringLiteral("combo2"));
    return periods ? periods->currentText() : QString();
}

bool f_grafse::cmdSaveBitmap() {
    const QString proposed = TechChart::ProposedBitmapName(MManager::SecurityParams.Ticker1, periodText());
    const QString path = Seams::dialogs().saveFile(
        QStringLiteral("Salva l'Immagine del Grafico su file BMP ..."),
        MManager::AppFolder + QStringLiteral("Export/Bitmap/") + proposed,
        QStringLiteral("File Bitmap (*.bmp);;Tutti i File (*)"));
    if (path.isEmpty())
        return false;
    const WaitPointer busy;
    QBuffer bitmap;
    bitmap.open(QIODevice::WriteOnly);
    QImageWriter writer(&bitmap, "BMP");
    if (!writer.write(area->image()))
        ShowError(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, writer.errorString()));
    else if (const Result r = ReplaceFile(path, bitmap.data()); !r)
        ShowError(r.error());
    return true;
}

namespace {

QString TemplateFolder() { return MManager::AppFolder + QStringLiteral("Modelli/"); }

// The switches in the order a template holds them.
std::array<QCheckBox*, 7> TemplateSwitches(const f_grafse& w) {
    return {w.check1, w.check6, w.check5, w.check2, w.check3, w.check4, w.check7};
}

// Selects the first entry whose trimmed text is the trimmed line, running `selected` for each
// entry tried; with none the last stays selected.
void SelectByText(QComboBox* list, const QString& line, const std::function<void(int)>& selected) {
    const QString wanted = line.trimmed();
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentIndex(i);
        selected(i);
        if (list->itemText(i).trimmed() == wanted)
            return;
    }
}

qint16 SchemeOfLine(const QString& line) {
    const double n = std::nearbyint(LeadingNumber(line.trimmed()));
    return static_cast<qint16>(std::clamp(n, -32768.0, 32767.0));
}

std::optional<qint32> ColourOfLine(const QString& line) {
    bool ok = false;
    const double n = line.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return static_cast<qint32>(std::clamp(std::nearbyint(n), -2147483648.0, 2147483647.0));
}

} // namespace

void f_grafse::fillTemplateList() {
    combo4->clear();
    combo4->addItem(QStringLiteral(" "));
    // The listing's own order; each entry keeps its file's real name, blanks and all.
    const QStringList files = QDir(TemplateFolder())
                                  .entryList({QStringLiteral("*.mgr")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files)
        combo4->addItem(file.trimmed().chopped(4), file);
    // The blank entry shown, not picked: its apply would do nothing but ask the apply's tip, which
    // nothing asked for (a save, the window's load). Only a pick in the list applies a template.
    combo4->setCurrentIndex(0);
}

QStringList f_grafse::templateLines() {
    QStringList lines{periodText(), combo3->currentText(), QString::number(ChartPalette.PaletteKind)};
    for (QCheckBox* box : TemplateSwitches(*this))
        lines.append(box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    lines.append(QString::number(TechChart::PackedColour(butbarFace[31])));
    return lines;
}

void f_grafse::salvamod_Click() {
    if (ShowCommandTip(3, QStringLiteral("06.03.26.00")) != -1)
        return;
    // The list shows *.mgr files only: a name typed without the extension gets it.
    const QString path =
        Seams::dialogs().saveFile(QStringLiteral("Salva le opzioni del Grafico su di un Modello ..."), TemplateFolder(),
                                  QStringLiteral("File Modello Grafico (*.mgr)"), QStringLiteral(".mgr"));
    if (path.isEmpty())
        return;
    // Written whole or not at all: a failed write leaves the old file, or none.
    const QByteArray bytes = (templateLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    if (const Result r = ReplaceFile(path, bytes); !r) {
        ShowError(r.error());
        return;
    }
    fillTemplateList();
}

void f_grafse::combo4_Click() {
    if (frame.ChartReady != 0 && ShowCommandTip(3, QStringLiteral("06.03.27.00")) != -1)
        return;
    if (combo4->currentText().trimmed().isEmpty())
        return;
    const QString path = TemplateFolder() + combo4->currentData().toString();
    if (!QFileInfo::exists(path)) {
        ShowRefusal(QStringLiteral("File Modello mancante !!!   Operazione annullata."));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString());
        return;
    }
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A short file: each missing line repeats the one read last.
    const auto line = [&lines](int n) {
        return lines.isEmpty() ? QString() : lines.at(std::min<qsizetype>(n, lines.size() - 1));
    };

    const QString from = t_data1->text(), to = t_data2->text();
    frame.ChartReady = 0;
    if (auto* periods = findChild<QComboBox*>(QStringLiteral("combo2")))
        SelectByText(periods, line(0), [periods](int i) { emit periods->activated(i); });
    SelectByText(combo3, line(1), [this](int) { combo3_Click(); });
    ChartPalette.PaletteKind = SchemeOfLine(line(2));
    if (ChartPalette.PaletteKind == 0 || ChartPalette.PaletteKind == 1)
        applyScheme(ChartPalette.PaletteKind);
    const auto switches = TemplateSwitches(*this);
    for (int i = 0; i < 7; ++i)
        switches[i]->setChecked(line(3 + i).trimmed() == QLatin1String("1"));
    if (const std::optional<qint32> colour = ColourOfLine(line(10))) {
        const RgbTriple rgb = SplitRGB(*colour);
        setButtonFace(31, {rgb.Red, rgb.Green, rgb.Blue});
    }
    area->setBackground(butbarFace[31]);
    frame.ChartReady = -1;
    redrawFromDates(from, to);
}
