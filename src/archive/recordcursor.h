#pragma once
// Where a window that shows one record at a time stands among the keys of its table, and the rules
// its record buttons share. Leaving the record on screen stores it first when the user changed it,
// and a refused store keeps the window where it is. A new record is an empty card past the last one;
// a store reads the keys again and shows the stored record by its key; a delete shows the record
// that followed, or the new last one. The window gives the parts that know its controls and table.

#include <QList>
#include <functional>
#include <optional>

class RecordNavigator;

struct RecordCursorHooks {
    // The table's keys in the window's order, read afresh; nullopt when they could not be read, the
    // window keeping the records it had. Right after the window's own write (a store, a delete) it
    // gives them as written instead, when it cannot read them.
    std::function<std::optional<QList<qint32>>()> readKeys;
    // Puts the record of a row (-1: an empty card) into the controls and remembers them as shown.
    std::function<void(int row)> fill;
    // Whether the controls differ from the card as last shown.
    std::function<bool()> changed;
    // Stores the controls (a new record while adding); false, after telling the user, when refused.
    // A store that succeeds ends with showStored().
    std::function<bool()> store;
    // The window's own part after every show (the key on screen, the buttons it enables).
    std::function<void()> reposition;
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

    // Reads the keys and shows the first record (none in an empty table); false when they could not
    // be read, and nothing is shown.
    bool start();
    // Reads the keys again; the window shows a record next. False, the keys as they were, when they
    // could not be read.
    bool reload();
    // Shows the record of a row (-1: an empty card).
    void show(int row);
    // After the window stored a record: the keys again, and the record of the key.
    void showStored(qint32 key);

    // Stores the record on screen when the user changed it; true when nothing was left to store.
    bool storeIfChanged();
    // Moves to a row; false when the row is not in the table, the store was refused, or the record
    // is gone after it.
    bool moveTo(int row);
    // Reads the keys again, after the store, and shows the key (the first record when it is gone);
    // false, the record on screen staying, when the store was refused or the keys could not be read.
    bool reread(qint32 key);
    // An empty card past the last record; false when the store before it was refused.
    bool add();
    // Stores through `store`; in an empty table what is typed becomes its first record.
    bool update(const std::function<bool()>& store);
    // Deletes the record on screen through `erase` (false: refused, shown by the window); a new
    // record never stored is only dropped.
    void removeCurrent(const std::function<bool(qint32 key)>& erase);

private:
    RecordNavigator* bar_ = nullptr;
    RecordCursorHooks hooks_;
    QList<qint32> keys_;
    int row_ = -1;
    bool adding_ = false;
};
