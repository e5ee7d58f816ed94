#include "archive/recordcursor.h"
#include "archive/recordnavigator.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/statement.h"

#include <algorithm>
#include <utility>

RecordCursor::RecordCursor(RecordNavigator* bar, RecordCursorHooks hooks) : bar_(bar), hooks_(std::move(hooks)) {}

qint32 RecordCursor::currentKey() const {
    return adding_ || row_ < 0 || row_ >= count() ? 0 : keys_[row_];
}

int RecordCursor::rowOf(qint32 key) const {
    return static_cast<int>(keys_.indexOf(key));
}

Result RecordCursor::readAndShow(const std::function<int(const QList<qint32>&)>& choose) {
    // One wait for the keys and the record together.
    const LockRefusalScope step;
    RecordKeys read = hooks_.readKeys();
    if (!read.result)
        return read.result;
    const int row = choose(read.keys);
    if (const Result r = readRecord(row >= 0 ? read.keys[row] : 0); !r)
        return r;
    keys_ = std::move(read.keys);
    showRead(row);
    return Result::success();
}

Result RecordCursor::readRecord(qint32 key) const {
    return hooks_.read ? hooks_.read(key) : Result::success();
}

void RecordCursor::showRead(int row) {
    adding_ = false;
    row_ = row;
    hooks_.fill(row);
    showPlace();
}

void RecordCursor::showPlace() {
    hooks_.reposition();
    bar_->showPosition(adding_ ? count() : row_, count());
}

void RecordCursor::start() {
    loaded_ = readAndShow([](const QList<qint32>& keys) { return keys.isEmpty() ? -1 : 0; });
}

void RecordCursor::showStored(qint32 key) {
    const Result r =
        readAndShow([key](const QList<qint32>& keys) { return static_cast<int>(keys.indexOf(key)); });
    if (r)
        return;
    // Stored, but not read back: the controls hold what the record now holds.
    if (!keys_.contains(key))
        keys_.append(key);
    adding_ = false;
    row_ = rowOf(key);
    showPlace();
    ShowError(r.error() +
              QStringLiteral(": la scheda è stata memorizzata, ma non è stato possibile rileggere "
                             "l'archivio; la finestra la mostra come è stata memorizzata."));
}

bool RecordCursor::storeIfChanged() {
    if (row_ < 0 && !adding_)
        return true;
    if (!hooks_.changed())
        return true;
    gone_ = false;
    const bool stored = hooks_.store();
    return std::exchange(gone_, false) || stored;
}

QString RecordCursor::dropGone(const QString& goneText, std::optional<qint32> inPlace, std::optional<qint32> goneKey) {
    gone_ = true;
    const qint32 key = goneKey.value_or(currentKey());
    const int row = goneKey ? rowOf(*goneKey) : row_;
    const Result r = readAndShow([row, inPlace](const QList<qint32>& keys) {
        const int at = inPlace ? static_cast<int>(keys.indexOf(*inPlace)) : -1;
        return at >= 0 ? at : std::min(row, static_cast<int>(keys.size()) - 1);
    });
    if (r)
        return goneText;
    if (goneKey) {
        // The record on screen is still there: the card stays on it, only the gone one leaves the keys.
        const qint32 shown = currentKey();
        keys_.removeAll(key);
        if (!adding_)
            row_ = rowOf(shown);
        showPlace();
        return goneText + QStringLiteral(" ") + r.error() +
               QStringLiteral(": non è stato possibile rileggere %1; la finestra resta sul record che mostrava.")
                   .arg(hooks_.records);
    }
    keys_.removeAll(key);
    showRead(-1);
    return goneText + QStringLiteral(" ") + r.error() +
           QStringLiteral(": non è stato possibile rileggere %1; la finestra non mostra alcuna scheda.").arg(hooks_.records);
}

bool RecordCursor::moveTo(int row) {
    if (row < 0 || row >= count())
        return false;
    const qint32 target = keys_[row];
    if (!storeIfChanged())
        return false;
    // A store reads the keys again and shows the stored record; the target keeps its key.
    const int at = rowOf(target);
    if (at < 0)
        return false;
    if (const Result r = readRecord(target); !r) {
        if (IsRecordGone(r) && hooks_.readGone) {
            hooks_.readGone(target);
            return false;
        }
        ShowError(MoveRefusedText(QStringLiteral("il record %1 di %2").arg(at + 1).arg(count()), r.error()));
        return false;
    }
    showRead(at);
    return true;
}

bool RecordCursor::reread(qint32 key) {
    if (!storeIfChanged())
        return false;
    const Result r = readAndShow([key](const QList<qint32>& keys) {
        const int row = static_cast<int>(keys.indexOf(key));
        return row >= 0 ? row : (keys.isEmpty() ? -1 : 0);
    });
    if (!r)
        ShowError(MoveRefusedText(hooks_.records, r.error()));
    return r.ok();
}

RecordCursor::KeysRead RecordCursor::rereadKeys() {
    RecordKeys read = hooks_.readKeys();
    if (!read.result) {
        ShowError(MoveRefusedText(hooks_.records, read.result.error()));
        return KeysRead::Refused;
    }
    const qint32 key = currentKey();
    const int at = static_cast<int>(read.keys.indexOf(key));
    if (key != 0 && at < 0)
        return KeysRead::RecordGone;
    // A new record keeps the one it was added from, where a delete of it goes back to.
    const qint32 from = adding_ && row_ >= 0 && row_ < count() ? keys_[row_] : 0;
    keys_ = std::move(read.keys);
    if (!adding_)
        row_ = at; // none shown stays none
    else if (const int back = rowOf(from); back >= 0)
        row_ = back;
    else
        row_ = std::min(row_, count() - 1);
    showPlace();
    return KeysRead::Read;
}

bool RecordCursor::add() {
    if (!storeIfChanged())
        return false;
    adding_ = true;
    hooks_.fill(-1);
    showPlace();
    return true;
}

bool RecordCursor::update(const std::function<bool()>& store) {
    if (row_ < 0 && !adding_)
        adding_ = true; // an empty table: what is typed becomes its first record
    return store();
}

void RecordCursor::removeCurrent(const std::function<bool(qint32 key)>& erase) {
    if (adding_) {
        // The new record was never stored: dropping it is the whole delete, back to the record it was added
        // from. That record was shown before, so nothing is read.
        showRead(row_ < count() ? row_ : count() - 1);
        return;
    }
    const qint32 key = currentKey();
    if (key == 0 || !erase(key))
        return;
    const int row = row_;
    // The record that followed, or the new last one.
    const Result r = readAndShow(
        [row](const QList<qint32>& keys) { return std::min(row, static_cast<int>(keys.size()) - 1); });
    if (r)
        return;
    // The deleted record may not stay on screen, and the one after it could not be read: no record is shown.
    keys_.removeAll(key);
    showRead(-1);
    ShowError(r.error() +
              QStringLiteral(": la scheda è stata eliminata, ma non è stato possibile leggere quella che "
                             "la seguiva; la finestra non mostra alcuna scheda."));
}
