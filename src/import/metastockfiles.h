#pragma once
// Reading MetaStock folders: the Master file that lists a folder's securities and
// the F<n>.dat files that hold their quotes. Each file is read whole in one call and
// decoded from memory with bounds checks; a short or damaged file ends its read with
// the records read so far. Only regular files are read: anything else counts as missing.

#include "core/files.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <vector>

// One security listed in a Master file. Texts keep the padding the file has.
struct MetaStockMasterRecord {
    quint8 fileNumber = 0;
    QString fileType;
    quint8 fieldCount = 0;
    QString name;
    QString character24;
    QDate firstDate, lastDate; // invalid when the stored number forms no date
    QString timeFrame;
    qint16 timeBase = 0;
    QString symbol;
    QString flag;
};

struct MetaStockMaster {
    bool exists = false;
    QString unreadable; // why a Master that is there could not be read; empty when it was
    qint16 headerCount = 0; // the count the header claims
    std::vector<MetaStockMasterRecord> entries;
};

struct MetaStockQuote {
    QDate Data;
    float Apertura = 0, Massimo = 0, Minimo = 0, Chiusura = 0, Volume = 0, OpenInterest = 0;
};

struct MetaStockDataFileRead {
    // The header's last record number (records + 1); 0 when the file is refused or missing.
    qint16 lastRecord = 0;
    std::vector<MetaStockQuote> quotes; // at most lastRecord - 1, fewer when the file is short
    bool truncated = false;             // the file ended, or a record was unreadable, before lastRecord
    QString refusal; // why the file gave no quote at all (a time frame or layout not read, no file)
};

// The value of a Microsoft Binary Format single given as its four bytes in file order.
float MbfToSingle(quint8 b1, quint8 b2, quint8 b3, quint8 b4);
// A stored YYMMDD or CYYMMDD number as "dd/MM/yyyy"; other lengths give the number's own text.
QString MetaStockDateText(float value);
// The folder's Master file. Every entry the file holds is read, up to the header's count.
MetaStockMaster ReadMetaStockMaster(const QString& folder);
// One data file: daily files of 5, 6 or 7 fields only; anything else is refused.
MetaStockDataFileRead ReadMetaStockDataFile(const QString& path, int fieldCount, const QString& timeFrame);
// The date of a stored YYMMDD or CYYMMDD number, as MetaStockDateText reads; invalid otherwise.
QDate MetaStockDate(float value);
// The data file of a Master entry's file number: "F<n>.dat".
QString MetaStockDataFileName(quint8 fileNumber);
