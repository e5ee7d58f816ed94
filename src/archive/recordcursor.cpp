#include "archive/recordcursor.h"
#include "archive/recordnavigator.h"

#include <algorithm>

RecordCursor::RecordCursor(RecordNavigator* bar, RecordCursorHooks hooks) : bar_(bar), hooks_(std::move(hooks)) {}

qint32 RecordCursor::currentKey() const {
    return adding_ || row_ < 0 || row_ >= count() ? 0 : keys_[row_];
}

int RecordCursor::rowOf(qint32 key) const {
    return static_cast<int>(keys_.indexOf(key));
}

bool RecordCursor::start() {
    if (!reload())
        return false;
    show(count() > 0 ? 0 : -1);
    return true;
}

bool RecordCursor::reload() {
    std::optional<QList<qint32>> keys = hooks_.readKeys();
    if (!keys)
        return false;
    keys_ = std::move(*keys);
    return true;
}

void RecordCursor::show(int row) {
    adding_ = false;
    row_ = row;
    hooks_.fill(row);
    hooks_.reposition();
    bar_->showPosition(row_, count());
}

void RecordCursor::showStored(qint32 key) {
    // A window whose keys cannot be read after its write gives them as written.
    reload();
    show(rowOf(key));
}

bool RecordCursor::storeIfChanged() {
    if (row_ < 0 && !adding_)
        return true;
    if (!hooks_.changed())
        return true;
    return hooks_.store();
}

bool RecordCursor::moveTo(int row) {
    if (row < 0 || row >= count())
        return false;
    const qint32 target = keys_[row];
    if (!storeIfChanged())
        return false;
    // A store reads the keys again; the record keeps its key.
    const int at = rowOf(target);
    show(at >= 0 ? at : row_);
    return at >= 0;
}

bool RecordCursor::reread(qint32 key) {
    if (!storeIfChanged() || !reload())
        return false;
    const int row = rowOf(key);
    show(row >= 0 ? row : (count() > 0 ? 0 : -1));
    return true;
}

bool RecordCursor::add() {
    if (!storeIfChanged())
        return false;
    adding_ = true;
    hooks_.fill(-1);
    hooks_.reposition();
    bar_->showPosition(count(), count());
    return true;
}

bool RecordCursor::update(const std::function<bool()>& store) {
    if (row_ < 0 && !adding_)
        adding_ = true; // an empty table: what is typed becomes its first record
    return store();
}

void RecordCursor::removeCurrent(const std::function<bool(qint32 key)>& erase) {
    if (adding_) {
        // The new record was never stored: dropping it is the whole delete.
        show(row_ < count() ? row_ : count() - 1);
        return;
    }
    const qint32 key = currentKey();
    if (key == 0 || !erase(key))
        return;
    const int row = row_;
    reload(); // as written, when they cannot be read
    // The record that followed, or the new last one.
    show(std::min(row, count() - 1));
}
