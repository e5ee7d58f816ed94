#pragma once
// Where a window that shows one record at a time stands among the keys of its table, and the rules
// its record buttons share. Leaving the record on screen stores it first when the user changed it,
// and a refused store keeps the window where it is. A new record is an empty card past the last one;
// a store reads the keys again and shows the stored record by its key; a delete shows the record
// that followed, or the new last one. The window gives the parts that know its controls and table.
// A step whose read fails (another copy holding the file) changes nothing on screen and says so: the
// card, the key it belongs to and the bar's position always agree. A record another copy deleted is
// said to be gone when the window stores it, and the window shows the record that followed.

#include "core/result.h"

#include <QList>
#include <functional>
#include <optional>

class RecordNavigator;

// The table's keys as read, or why they could not be read (a reader that cannot fail gives its list).
struct RecordKeys {
    RecordKeys(QList<qint32> read = {}) : keys(std::move(read)) {}
    static RecordKeys failure(const QString& why) {
        RecordKeys k;
        k.result = Result::failure(why);
        return k;
    }
    QList<qint32> keys;
    Result result;
};

struct RecordCursorHooks {
    // The table's keys in the window's order, read afresh.
    std::function<RecordKeys()> readKeys;
    // Puts the record of a row (-1: an empty card) into the controls and remembers them as shown.
    std::function<void(int row)> fill;
    // Whether the controls differ from the card as last shown.
    std::function<bool()> changed;
    // Stores the controls (a new record while adding); false, after telling the user, when refused.
    // A store that succeeds ends with showStored().
    std::function<bool()> store;
    // The window's own part after every show (the key on screen, the buttons it enables).
    std::function<void()> reposition;
    // For a window whose fill shows a record it reads: reads the record of a key (0: none) for the next
    // fill, changing nothing on screen; why it could not. Without it, fill reads nothing that can fail.
    std::function<Result(qint32 key)> read = nullptr;
    // What the records are, as a message about a refused re-read names them.
    QString records = QStringLiteral("l'archivio");
    // For a window whose `read` can find the record of a key gone (another copy deleted it: a failure
    // IsRecordGone tells): a move onto it is the window's to tell, showing another. Without it, such a
    // read is a refused move as any other.
    std::function<void(qint32 key)> readGone = nullptr;
};

class RecordCursor {
public:
    RecordCursor() = default; // a window assigns its cursor once its bar stands
    RecordCursor(RecordNavigator* bar, RecordCursorHooks hooks);

    int row() const { return row_; }
    int count() const { return static_cast<int>(keys_.size()); }
    bool adding() const { return adding_; }
    // The key of the record on screen; 0 for none or a new one.
    qint32 currentKey() const;
    qint32 keyAt(int row) const { return keys_[row]; }
    // The row of a key, or -1.
    int rowOf(qint32 key) const;

    // Reads the keys and shows the first record (none in an empty table).
    void start();
    // Whether start read the keys and the first record, or why not (nothing is shown then).
    const Result& loaded() const { return loaded_; }
    // After the window stored a record: the keys again, and the record of the key. When they cannot
    // be read the controls stay as stored, the record keeps its place (a new one goes last), and the
    // user is told.
    void showStored(qint32 key);

    // Stores the record on screen when the user changed it; true when nothing was left to store (also
    // when the record was gone, dropGone).
    bool storeIfChanged();
    // Whether the controls differ from the record as last shown.
    bool changed() const { return (row_ >= 0 || adding_) && hooks_.changed(); }
    // For the window's store when another copy deleted the record on screen: the keys read again and
    // the record `inPlace` shown when the window knows the one in its place, else the record that
    // followed (none when they cannot be read); gives `goneText` with what could not be read, for the
    // window to show. `goneKey`: the record gone is the one a move was going to, not the one on screen.
    QString dropGone(const QString& goneText, std::optional<qint32> inPlace = std::nullopt,
                     std::optional<qint32> goneKey = std::nullopt);
    // Moves to a row; false when the row is not in the table, the store was refused, the record
    // is gone after it, or it could not be read (told; the window stays on its record).
    bool moveTo(int row);
    // Reads the keys again, after the store, and shows the key (the first record when it is gone);
    // when they cannot be read the window stays as it was, and says so. False when nothing was shown.
    bool reread(qint32 key);
    // Reads the keys again after records were made or changed elsewhere, the record on screen left as
    // it stands with what was typed in it: only its place and the count follow. Refused: nothing
    // changes, and it is said. The record on screen no longer among the keys is the window's to drop
    // (dropGone): nothing changes then either.
    enum class KeysRead { Read, Refused, RecordGone };
    KeysRead rereadKeys();
    // An empty card past the last record; false when the store before it was refused.
    bool add();
    // Stores through `store`; in an empty table what is typed becomes its first record.
    bool update(const std::function<bool()>& store);
    // Deletes the record on screen through `erase` (false: refused, shown by the window); a new
    // record never stored is only dropped.
    void removeCurrent(const std::function<bool(qint32 key)>& erase);

private:
    // Reads the keys and the record of the row `choose` picks from them, then shows it; nothing
    // changes when either read fails.
    Result readAndShow(const std::function<int(const QList<qint32>&)>& choose);
    Result readRecord(qint32 key) const;
    // Shows a row whose record was read.
    void showRead(int row);
    void showPlace();

    RecordNavigator* bar_ = nullptr;
    RecordCursorHooks hooks_;
    QList<qint32> keys_;
    int row_ = -1;
    bool adding_ = false;
    bool gone_ = false; // the store just found the record gone
    Result loaded_;
};
