/*
 * Holds the 25 slots of the download page table, parses them from the file's bytes and fills
 * MManager::PageTable at start-up. ParsePageTable decodes the bytes with FromWindows1252, splits
 * them into lines, takes the slot number before the first comma and the two fields after it, and
 * stores each valid line through set. ReadPageTable clears the table, then reads the file through
 * ReadRegularFile with a size cap and either parses it or shows a message.
 */
#include "core/pagetable.h"
#include "core/files.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "core/textcodec.h"

#include <QByteArray>
#include <QFileInfo>

const PageEntry& PageTableSlots::slot(int n) const {
    static const PageEntry none;
    // Slot n sits at index n - 1; an n out of range gets a reference to one shared empty entry
    // that lasts for the whole program.
    return n >= 1 && n <= Count ? entries_[n - 1] : none;
}

void PageTableSlots::set(int n, const PageEntry& entry) {
    if (n >= 1 && n <= Count)
        entries_[n - 1] = entry;
}

namespace {

// The number at the start of the text, after leading blanks; 0 when there is none.
int leadingNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int value = 0;
    // Only ASCII digits count and reading stops at the first other character, so " 7x" gives 7.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // "26" passes at 2, then 26 > 25 returns 0, which the caller refuses like a missing
        // number.
        if (value > PageTableSlots::Count)
            return 0; // far outside the table; also keeps the sum from overflowing
    }
    return negative ? -value : value;
}

// The field without its first and last character (the double quotes); false when too short.
bool unquote(QStringView field, QString* out) {
    if (field.size() < 2)
        return false;
    *out = field.mid(1, field.size() - 2).toString();
    return true;
}

} // namespace

PageTableSlots ParsePageTable(const QByteArray& fileBytes) {
    PageTableSlots table;
    const QString text = FromWindows1252(fileBytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // A file written on Windows reads like one written here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype c1 = line.indexOf(QLatin1Char(','));
        const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(QLatin1Char(','), c1 + 1);
        if (c2 < 0)
            continue;
        const int n = leadingNumber(line.left(c1));
        PageEntry entry;
        if (n < 1 || n > PageTableSlots::Count || !unquote(line.mid(c1 + 1, c2 - c1 - 1), &entry.FileName) ||
            !unquote(line.mid(c2 + 1), &entry.Url))
            continue;
        table.set(n, entry);
    }
    return table;
}

QByteArray EmptyPageTableFile() {
    QByteArray bytes;
    for (int n = 1; n <= PageTableSlots::Count; ++n)
        bytes += QByteArray::number(n) + QByteArrayLiteral(",\"\",\"\"\r\n");
    return bytes;
}

namespace MManager {
void ReadPageTable(const QString& path) {
    // Cleared first, so every return below leaves nothing of an earlier table.
    PageTable = {};
    if (!QFileInfo::exists(path))
        return;
    const RegularFileRead file = ReadRegularFile(path, MaxPageTableBytes);
    if (file.result) {
        PageTable = ParsePageTable(file.bytes);
        return;
    }
    Dialogs::Message m;
    m.title = QStringLiteral("Applicazione Velantis ...");
    m.icon = Dialogs::Icon::Exclamation;
    m.text = QStringLiteral("Errore: ") + file.result.error() +
             QStringLiteral(". Le pagine da scaricare restano vuote.");
    Seams::dialogs().messageBox(m);
}
} // namespace MManager
