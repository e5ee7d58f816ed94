#pragma once
// The folder chooser: a tree of the file system's folders, opened on the chosen folder, and a
// path box that moves the tree to a typed folder.

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

class f_dir : public QDialog {
    Q_OBJECT
public:
    explicit f_dir(QWidget* parent = nullptr);

    QLineEdit* pathBox = nullptr;
    QTreeView* Dir1 = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    // The folder the tree shows as current (the path `ok` answers with).
    QString currentPath() const;
    // Makes `path` current: expanded down to it, selected and scrolled into view; false,
    // leaving the tree where it was, when it is no folder.
    bool setCurrentPath(const QString& path);

    // Moves the tree to the folder typed in the path box, or says that there is none.
    void pathBox_Enter();
    // Ok: answers with the folder typed in the path box; when it is none, says so and stays open.
    void ok_Click();
    void annulla_Click();
    void reject() override; // Esc is Annulla

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool takeTypedPath();
    void showCurrent();
    void followCurrent();

    QFileSystemModel* model_ = nullptr;
    QString current_;
    bool following_ = false; // the tree is kept on the current folder while it loads
    bool followQueued_ = false;
};
