#pragma once
// The trading notes of a security: an operativity word and a free note for the short and the
// long term, in four fields of its "Titoli" row.

#include "core/result.h"

#include <array>
#include <optional>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

struct TradingNotes {
    QString OperativitaBreve, NoteBreve, OperativitaLungo, NoteLungo;
    bool operator==(const TradingNotes&) const = default;
};
// The four columns, in the order of TradingNotes' members.
inline constexpr std::array<const char*, 4> TradingNoteColumns = {"OperativitaBreve", "NoteBreve", "OperativitaLungo",
                                                                  "NoteLungo"};

// The words both operativity lists offer, the blank (no word) last.
QStringList OperativityWords();
// At most this many characters per note.
inline constexpr int TradingNoteLimit = 1024;

// What reading a security's notes gave: why they could not be read, or the notes (an empty field reads
// as empty text) with the security's name and the four fields as stored (`read`, in the order of
// TradingNoteColumns); no notes when it is not archived.
struct LoadedTradingNotes {
    Result result;
    std::optional<TradingNotes> notes;
    QString nome;
    QVariantList read;
};
LoadedTradingNotes LoadTradingNotes(QSqlDatabase db, qint32 securityRN);
// The notes field by field, in the order of TradingNoteColumns.
std::array<QString, 4> TradingNoteTexts(const TradingNotes& notes);
