/*
 * Keeps the wizard's page, operation and choices apart from its widgets, and turns them to and
 * from model files. modelFile writes Windows-1252 lines, each ended by CR LF: the operation
 * number, the text of each field item, the date format, the reference ticker and three 0/1 flags.
 * applyModel reads the same positions back and matches each text against its item list with
 * matchItem. LoadWizardModel applies a file only after ReadRegularFile succeeds under
 * kMaxWizardModelBytes.
 */
#include "import/wizardstate.h"
#include "core/files.h"
#include "core/blanks.h"
#include "core/files.h"
#include "core/linefields.h"
#include "core/textcodec.h"

#include <QFile>

using namespace WizardAscii;

namespace {
// The count of lines, 0 to 16, that applyModel reads; the static_assert there ties its positions
// to this count.
constexpr int kModelLines = 17;

// The lines of a text file, CR LF or LF; no line after a final line end.
QStringList fileLines(const QByteArray& bytes) {
    // Decodes as Windows-1252, the same encoding modelFile writes.
    return TextLines(FromWindows1252(bytes));
}
} // namespace

QString FileNameFromPath(const QString& path) {
    // Scans from the end so the last separator of either kind wins: "C:\dati/a.txt" gives "a.txt",
    // and a path ending in a separator gives an empty string.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\'))
            return path.mid(i + 1);
    return path;
}

// next and back keep page within 1..kPages; a step past either end leaves it where it is.
void WizardState::next() {
    if (page < kPages)
        ++page;
}

void WizardState::back() {
    if (page > 1)
        --page;
}

QString WizardState::pageCaption() const {
    return QStringLiteral("scheda %1 di %2").arg(page).arg(kPages);
}

QString WizardState::closeCaption() const {
    return page == kPages ? QStringLiteral("&Fine") : QStringLiteral("Ann&ulla");
}

QString WizardState::runCaption() const {
    switch (operation) {
    case MetaStockImport: return QStringLiteral("Scegli la Cartella ed Importa");
    case AsciiImport: return QStringLiteral("Scegli il file ed Importa");
    case AsciiExport:
        return exportAll ? QStringLiteral("Scegli un Titolo del Paniere da Esportare")
                         : QStringLiteral("Scegli il Titolo da Esportare");
    }
    return {};
}

QString WizardState::exampleLine() const {
    QStringList parts;
    for (int item : ascii.fields)
        parts.append(item >= 0 && item < Blank ? FieldToken(item) : QStringLiteral(" "));
    return QStringLiteral("Es.:  ") + parts.join(QLatin1Char(','));
}

QByteArray WizardState::modelFile() const {
    QStringList lines;
    lines.append(QString::number(int(operation)));
    for (int item : ascii.fields)
        lines.append(FieldItems().value(item, FieldItems().last()));
    lines.append(DateFormats().value(ascii.dateFormat));
    // tickerIndex counts from 1, so index 1 writes TickerItems()[0]; applyModel adds the 1 back
    // after matching.
    lines.append(TickerItems().value(ascii.tickerIndex - 1));
    for (bool flag : {ascii.createNew, exportAll, runTests})
        lines.append(flag ? QStringLiteral("1") : QStringLiteral("0"));
    QByteArray out;
    for (const QString& line : lines)
        out += ToWindows1252(line) + "\r\n";
    return out;
}

int WizardState::matchItem(const QStringList& items, const QString& line) {
    const QString wanted = TrimBlanks(line);
    for (int i = 0; i < items.size(); ++i)
        if (TrimBlanks(items[i]) == wanted)
            return i;
    // No match selects the last item; an empty list gives -1.
    return int(items.size()) - 1;
}

void WizardState::applyModel(const QByteArray& bytes) {
    const QStringList lines = fileLines(bytes);
    // A step after the end of the file takes the last line read again.
    auto line = [&lines](int step) { return lines.isEmpty() ? QString() : lines.value(qMin<qsizetype>(step, lines.size() - 1)); };
    const QString op = TrimBlanks(line(0));
    if (op == QLatin1String("0") || op == QLatin1String("1") || op == QLatin1String("2"))
        operation = Operation(op.toInt());
    for (int i = 0; i < kFields; ++i)
        ascii.fields[size_t(i)] = matchItem(FieldItems(), line(1 + i));
    ascii.dateFormat = matchItem(DateFormats(), line(12));
    ascii.tickerIndex = matchItem(TickerItems(), line(13)) + 1;
    // Only a trimmed "1" sets a flag; any other text clears it.
    ascii.createNew = TrimBlanks(line(14)) == QLatin1String("1");
    exportAll = TrimBlanks(line(15)) == QLatin1String("1");
    runTests = TrimBlanks(line(16)) == QLatin1String("1");
    static_assert(kModelLines == 17);
}

Result SaveWizardModel(const QString& path, const WizardState& state) {
    return ReplaceFile(path, state.modelFile());
}

Result LoadWizardModel(const QString& path, WizardState& state) {
    const RegularFileRead file = ReadRegularFile(path, kMaxWizardModelBytes);
    // A failed read returns before applyModel, so the state is untouched.
    if (!file.result)
        return file.result;
    state.applyModel(file.bytes);
    return Result::success();
}
