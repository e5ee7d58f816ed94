// The download page table: the quoting rules of "Dwnlpage.cfg", read alike with LF and CRLF.

#include "core/mmanager.h"
#include "core/pagetable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Each case's file as a list of lines; the test joins them with LF and with CRLF.
struct Expected {
    // Slot number looked up in the parsed table; the check loop walks slots 0 to 26, so any slot
    // missing from the expected list must come back as an empty PageEntry.
    int slot;
    const char* fileName;
    const char* url;
};
} // namespace

class TestPageTable : public QObject {
    Q_OBJECT

    static PageTableSlots parse(const QByteArray& lines, bool crlf) {
        // The copy keeps each data row's LF text unchanged; with crlf every LF becomes CRLF, the
        // blank-only line's included, while the last line still has no line end.
        QByteArray bytes = lines;
        if (crlf)
            bytes.replace("\n", "\r\n");
        return ParsePageTable(bytes);
    }

private Q_SLOTS:
    // Runs quotingRules twice, so every expectation must hold whether lines end in LF or in CRLF.
    void quotingRules_data() {
        QTest::addColumn<bool>("crlf");
        QTest::newRow("LF") << false;
        QTest::newRow("CRLF") << true;
    }
    void quotingRules() {
        QFETCH(bool, crlf);
        const QByteArray file = "3,\"borsa3.htm\",\"http://quote.example/p?a=1,b=2,c=3\"\n"
                                "1,\"borsa1.htm\",\"http://quote.example/1\"\n"
                                "   \n"
                                "5,\"vecchio.htm\",\"http://old.example/\"\n"
                                "\n"
                                "5,\"nuovo.htm\",\"http://new.example/\"\n"
                                "  7,\"sette.txt\",\"http://s.example/\" \n"
                                "8, \"otto.txt\",\"http://o.example/\"\n"
                                "9,\"\",\"\"\n"
                                "25,\"fondi \xe0.csv\",\"u\"\n"
                                // Lines that break the format change nothing.
                                "2,\"solo un campo\"\n"
                                "0,\"zero\",\"z\"\n"
                                "26,\"oltre\",\"o\"\n"
                                "x,\"x\",\"x\"\n"
                                "4,a,b\n"
                                "4,\"a\",\n"
                                "6,\"last line without line end\",\"http://e.example/\"";
        // The expected list names the only slots that hold entries. The rejected lines (one field,
        // slot 0 or 26, a non-numeric slot, unquoted fields, an empty third field) and slot 9's
        // two empty fields must all leave their slots equal to a default PageEntry.
        const PageTableSlots t = parse(file, crlf);
        const Expected expected[] = {
            {1, "borsa1.htm", "http://quote.example/1"},
            {3, "borsa3.htm", "http://quote.example/p?a=1,b=2,c=3"}, // commas in the address stay
            {5, "nuovo.htm", "http://new.example/"},                 // the later line wins
            {6, "last line without line end", "http://e.example/"},
            {7, "sette.txt", "http://s.example/\""}, // a trailing blank is dropped instead of the quote
            {8, "\"otto.txt", "http://o.example/"},  // a blank after the comma keeps the opening quote
        };
        for (int slot = 0; slot <= 26; ++slot) {
            PageEntry want;
            for (const Expected& e : expected)
                if (e.slot == slot)
                    want = {QString::fromLatin1(e.fileName), QString::fromLatin1(e.url)};
            // Set apart because its expected name has a non-ASCII character, built as a Unicode
            // literal; it checks that the file's single byte for it comes back as that character.
            if (slot == 25)
                want = {QStringLiteral("fondi \u00e0.csv"), QStringLiteral("u")};
            QCOMPARE(t.slot(slot), want);
        }
    }

    void deliveredFileHasEveryEmptySlot() {
        const QByteArray file = EmptyPageTableFile();
        // Twenty-five CRLF lines, one per slot from 1 to 25 in order, each with two empty quoted
        // fields; parsing them gives a default table, so an empty slot and an absent one compare
        // equal.
        QCOMPARE(file.count("\r\n"), 25);
        QVERIFY(file.startsWith("1,\"\",\"\"\r\n"));
        QVERIFY(file.endsWith("25,\"\",\"\"\r\n"));
        QCOMPARE(ParsePageTable(file), PageTableSlots());
    }

    void readerFillsTheProcessWideTable() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Dwnlpage.cfg"));
        // Filled first, so the check below shows that a missing file clears the process-wide table
        // instead of leaving earlier contents.
        MManager::PageTable.set(4, {QStringLiteral("stale"), QStringLiteral("stale")});
        MManager::ReadPageTable(path); // missing: every slot empty
        QCOMPARE(MManager::PageTable, PageTableSlots());

        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One CRLF-ended line that fills slot 2 only.
        f.write("2,\"yahoo.csv\",\"http://y.example/q.csv\"\r\n");
        f.close();
        // Reads into the same process-wide table again; slot 2 now comes from the file.
        MManager::ReadPageTable(path);
        QCOMPARE(MManager::PageTable.slot(2).FileName, QStringLiteral("yahoo.csv"));
        QCOMPARE(MManager::PageTable.slot(2).Url, QStringLiteral("http://y.example/q.csv"));
    }
};

QTEST_APPLESS_MAIN(TestPageTable)
#include "tst_pagetable.moc"
