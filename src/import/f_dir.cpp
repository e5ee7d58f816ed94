#include "import/f_dir.h"
#include "core/mmanager.h"
#include "core/dialogbuttons.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

f_dir::f_dir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_dir"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->header()->hide();
    Dir1->setMinimumSize(360, 320);

    QHBoxLayout* buttons = OkAnnullaRow(
        this, QStringLiteral("Conferma la Cartella corrente e Chiudi la Finestra"), &ok, &annulla);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Dir1, 1);
    main->addLayout(buttons);

    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { current_ = model_->filePath(index); });
    connect(ok, &QPushButton::clicked, this, &f_dir::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_dir::annulla_Click);

    // The start folder, or the program's working folder when it is none; the working
    // folder itself is never changed.
    if (MManager::FolderChooserMode == 1)
        setWindowTitle(QStringLiteral("Selezione della Cartella Principale Dati Metastock ..."));
    if (!setCurrentPath(MManager::ChosenFolder))
        setCurrentPath(QDir::currentPath());
}

QString f_dir::currentPath() const {
    return current_;
}

bool f_dir::setCurrentPath(const QString& path) {
    if (path.trimmed().isEmpty() || !QFileInfo(path).isDir())
        return false;
    current_ = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QModelIndex index = model_->index(current_);
    if (index.isValid()) {
        Dir1->setCurrentIndex(index);
        Dir1->scrollTo(index);
    }
    return true;
}

void f_dir::ok_Click() {
    MManager::ChosenFolder = current_;
    done(QDialog::Accepted);
}

void f_dir::annulla_Click() {
    MManager::ChosenFolder.clear();
    done(QDialog::Rejected);
}

void f_dir::reject() {
    annulla_Click();
}
