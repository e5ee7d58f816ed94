#pragma once
// The security chooser: the tree of every security by group, built when the window is loaded
// and kept, with its selection and open groups, while the window is hidden between uses.
// Ok or a double-click on a security picks it and runs the return for the caller; "&Annulla"
// picks nothing. There is no other way out (Esc and the title bar do nothing).

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class f_scegli2 : public QDialog {
    Q_OBJECT
public:
    explicit f_scegli2(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* abbandona = nullptr;

    void ok_Click();
    void abbandona_Click();
    void tree_DblClick(QTreeWidgetItem* item);

    // The selected node's index (its place in creation order, from 1), 0 when none.
    qint32 selectedNodeIndex() const;
    // The node at an index, or nullptr.
    QTreeWidgetItem* node(qint32 index) const;

public Q_SLOTS:
    void reject() override {} // only the two buttons close it

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    // False when another copy's lock refused a read: the window is then refused, not shown.
    bool BuildChooserTree();
    // Steps shared by Ok and double-click: the selected security, or 0.
    qint32 pickSelected();
    // The selected security's name as the tree read it, for the messages.
    QString selectedName() const;
    QList<QTreeWidgetItem*> items_; // in creation order
};
