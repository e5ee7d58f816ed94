#pragma once
// The trading notes of a security: an operativity word and a free note for the short and the
// long term, in four fields of its "Titoli" row.

#include "core/result.h"

#include <optional>
#include <QSqlDatabase>
#include <QStringList>

struct TradingNotes {
    QString OperativitaBreve, NoteBreve, OperativitaLungo, NoteLungo;
    bool operator==(const TradingNotes&) const = default;
};

// The words both operativity lists offer, the blank (no word) last.
QStringList OperativityWords();
// At most this many characters per note.
inline constexpr int TradingNoteLimit = 1024;

// What reading a security's notes gave: why they could not be read, or the notes (an empty field reads
// as empty text) with the security's name; no notes when it is not archived.
struct LoadedTradingNotes {
    Result result;
    std::optional<TradingNotes> notes;
    QString nome;
};
LoadedTradingNotes LoadTradingNotes(QSqlDatabase db, qint32 securityRN);
// Stores the four fields trimmed, an empty one as one blank; a security no longer archived fails
// (IsRecordGone, core/statement.h).
Result StoreTradingNotes(QSqlDatabase db, qint32 securityRN, const TradingNotes& notes);
