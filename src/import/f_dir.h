#pragma once
// The folder chooser: a tree of the file system's folders.

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

class f_dir : public QDialog {
    Q_OBJECT
public:
    explicit f_dir(QWidget* parent = nullptr);

    QTreeView* Dir1 = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    // The folder the tree shows as current (the path `ok` answers with).
    QString currentPath() const;
    // Makes `path` current; false, leaving the tree where it was, when it is no folder.
    bool setCurrentPath(const QString& path);

    void ok_Click();
    void annulla_Click();
    void reject() override; // Esc is Annulla

private:
    QFileSystemModel* model_ = nullptr;
    QString current_;
};
