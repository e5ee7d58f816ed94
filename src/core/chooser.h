#pragma once
// The security chooser "f_scegli2" is kept between uses: created once, hidden on Ok and
// Annulla, so it keeps its tree, its selection and its open groups. Every caller reaches it
// through these functions; whatever changes the securities drops it, so that its next use
// shows them afresh.
//
// Protocol: set MManager::ChooserCallerCode (0 when only the answer is wanted), call
// ShowSecurityChooser, read the answer (CurrentSecurityRN; 0 = cancelled). For a code whose
// caller has a part to play, the chooser runs the command ChooserReturnCommand(code) after its
// own action, when one is registered (see RegisterChooserReturn).

#include <functional>
#include <QList>
#include <QString>

class QObject;
class QWidget;

// Shows the chooser modally, loading it first when none is loaded; returns CurrentSecurityRN
// (0 when cancelled, when no chooser is registered, or when its tree could not be read: then as
// a cancel).
qint32 ShowSecurityChooser(QWidget* parent = nullptr);
// Loads the chooser with its tree without showing it (to step through its nodes); nullptr when
// no chooser is registered, or when its tree could not be read (the user is told, unless
// `refusal` is given: then what the refusal says is put there).
QWidget* LoadSecurityChooser(QString* refusal = nullptr);
// Drops the loaded chooser and its published nodes.
void DiscardSecurityChooser();
// This copy learnt that a security is no longer in the archive (a window said so, the file refused a
// row for it, a check found it gone): the loaded chooser's tree is read again before it is next shown
// or walked, so that it neither lists nor preselects it. From any thread.
void ChooserSecurityGone();
// The same for any change of the securities this copy met but did not make (another copy's security
// made, renamed or moved): the tree is read again before its next use, never inside it.
void ChooserTreeOutdated();

// One node of the chooser's tree. Its index (ChosenNodeIndex) is its place in creation order,
// counted from 1 over the whole tree.
struct ChooserNode {
    QString parent; // the parent's key; empty for a root
    QString key;    // only group nodes have one
    QString text;
    int image = 0;  // position of its picture
    qint32 tag = 0; // the security's RN; 0 for a group
    QString nome{}; // the security's name as the tree read it, for the messages; empty for a group
    bool operator==(const ChooserNode&) const = default;
};
// The nodes of the loaded chooser, in creation order; empty when none is loaded.
const QList<ChooserNode>& ChooserNodes();
// Called by the chooser as it begins to read its tree, inside the same wait for another copy's lock:
// the tree published next is the file as another copy had left it then.
void ChooserTreeReadingBegins();
// Set by the chooser when it builds its tree.
void PublishChooserNodes(QList<ChooserNode> nodes);
// Which reading of the tree the published nodes are, one more at each publication: an index taken
// from an earlier reading may point elsewhere now.
quint64 ChooserTreeReading();
// The nodes of reading `reading` of the tree: the published ones, or, once the tree was read again,
// those of the reading the chooser's current node (ChosenNodeIndex) counts in, so that a pick is taken
// in the tree it was made in. Empty when that reading is no longer known.
QList<ChooserNode> ChooserNodesOf(quint64 reading);

// "Ritorno_<code>": the command through which the caller of a code does its part of a pick.
QString ChooserReturnCommand(qint16 code);
// Registers the caller's part for `code`; it runs only while `caller` exists.
void RegisterChooserReturn(qint16 code, QObject* caller, std::function<void()> action);
