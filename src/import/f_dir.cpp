#include "import/f_dir.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/mmanager.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

f_dir::f_dir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_dir"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    pathBox = new QLineEdit(this);
    pathBox->setObjectName(QStringLiteral("pathBox"));
    pathBox->installEventFilter(this);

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
    main->addWidget(pathBox);
    main->addWidget(Dir1, 1);
    main->addLayout(buttons);

    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                current_ = model_->filePath(index);
                pathBox->setText(QDir::toNativeSeparators(current_));
            });
    // The tree reads and sorts folders in the background, which moves the rows about: until the
    // user moves the tree, each change brings the current folder back into view.
    connect(model_, &QFileSystemModel::directoryLoaded, this, &f_dir::followCurrent);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &f_dir::followCurrent);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &f_dir::followCurrent);
    connect(Dir1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { following_ = false; });
    Dir1->viewport()->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &f_dir::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_dir::annulla_Click);

    // The start folder, or the program's working folder when it is none; the working
    // folder itself is never changed.
    if (MManager::FolderChooserMode == 1)
        setWindowTitle(QStringLiteral("Selezione della Cartella Principale Dati Metastock ..."));
    FitCaption(this);
    if (!setCurrentPath(MManager::ChosenFolder))
        setCurrentPath(QDir::currentPath());
}

QString f_dir::currentPath() const {
    return current_;
}

bool f_dir::setCurrentPath(const QString& path) {
    if (path.trimmed().isEmpty() || !QFileInfo(path).isDir())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QModelIndex index = model_->index(folder);
    if (!index.isValid())
        return false;
    current_ = folder;
    Dir1->setCurrentIndex(index);
    pathBox->setText(QDir::toNativeSeparators(current_));
    following_ = true;
    showCurrent();
    return true;
}

void f_dir::followCurrent() {
    if (!following_ || followQueued_)
        return;
    // Once the model's burst of changes has been laid out.
    followQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        followQueued_ = false;
        if (following_)
            showCurrent();
    });
}

void f_dir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    followCurrent(); // at the size it is shown at
}

void f_dir::showCurrent() {
    const QModelIndex index = model_->index(current_);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        Dir1->expand(up);
    Dir1->expand(index);
    Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void f_dir::pathBox_Enter() {
    (void)takeTypedPath();
}

bool f_dir::takeTypedPath() {
    const QString typed = QDir::fromNativeSeparators(pathBox->text().trimmed());
    if (setCurrentPath(typed))
        return true;
    ShowRefusal(typed.isEmpty() ? QStringLiteral("Nessuna Cartella indicata: scriverne il percorso o sceglierla "
                                                 "nell'elenco.")
                                : QStringLiteral("La Cartella indicata non esiste: ") + pathBox->text().trimmed());
    pathBox->setFocus();
    return false;
}

bool f_dir::eventFilter(QObject* watched, QEvent* event) {
    // A click or the wheel in the tree: the user moves it from here on.
    if (watched == Dir1->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        following_ = false;
    // Enter in the path box moves the tree; it does not press Ok.
    if (watched == pathBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pathBox_Enter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void f_dir::ok_Click() {
    // The box shows the tree's folder unless the user typed another: that one is the answer.
    if (!takeTypedPath())
        return;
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
