#pragma once
// The download page table: 25 slots, each a local file name (relative to the
// download folder) and the address it is fetched from, read once at start-up
// from "Dwnlpage.cfg". The download commands read it by slot number.

#include <array>
#include <QString>
#include <QtGlobal>

class QByteArray;

struct PageEntry {
    QString FileName;
    QString Url;
    bool operator==(const PageEntry&) const = default;
};

class PageTableSlots {
public:
    static constexpr int Count = 25;
    // Slot n from 1 to 25; any other number gives an empty entry.
    const PageEntry& slot(int n) const;
    // Ignored outside 1 to 25.
    void set(int n, const PageEntry& entry);
    bool operator==(const PageTableSlots&) const = default;

private:
    std::array<PageEntry, Count> entries_;
};

// The lines of the file: `n,"file","address"`. Blank lines and lines that break the
// format (fewer than two commas, a slot outside 1 to 25, a quoted field shorter
// than two characters) are skipped; a later line for a slot replaces the earlier one.
// The quotes are not parsed: the first and last character of each field are dropped.
PageTableSlots ParsePageTable(const QByteArray& fileBytes);

// The table as delivered: every slot present and empty (Windows-1252, CRLF).
QByteArray EmptyPageTableFile();

// Far above any real page table; a larger file is refused unread.
inline constexpr qint64 MaxPageTableBytes = 1024 * 1024;

namespace MManager {
// Fills MManager::PageTable from the file. A missing file leaves every slot empty; so does one
// that cannot be read (a special file, one larger than MaxPageTableBytes), after a message.
void ReadPageTable(const QString& path);
} // namespace MManager
