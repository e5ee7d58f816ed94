/*
 * Shows the securities read for MManager::ActivePortfolioRN as a tree of groups, and turns a pick
 * into shared state in MManager for the caller. The constructor lays out the window and calls
 * Form_Load, which builds the tree once, under one lock-wait scope. Each node keeps its security
 * row, its place in creation order, its group key and its name in item data roles, and items_ maps
 * that place back to the node. showEvent only sets the title and the current node, so the tree,
 * its selection and its open groups stay as they are between showings. Ok and double-click both go
 * through pickSelected and Ritorno, and put back ChosenNodeIndex and ChosenNodeReading when
 * Ritorno refuses the pick; Annulla clears the chooser's MManager fields.
 */
#include "archive/f_scegli2.h"
#include "archive/chooserreturn.h"
#include "archive/choosertree.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/lockwait.h"
#include "core/fonts.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/waitpointer.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Data roles on column 0 of each item: the security row (a group gives 0, which pickSelected
// treats as no pick), the place in items_ from 1, the group key used to find parents and icon
// states, and the name used in messages.
constexpr int TagRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;
constexpr int KeyRole = Qt::UserRole + 2;
constexpr int NameRole = Qt::UserRole + 3;

QIcon picture(int position) {
    // Each image constant maps to an SVG resource. The icon is built the first time it is asked
    // for and then served from the static cache, which every chooser shares.
    static const QHash<int, QString> files = {
        {ChooserImage::OpenGroup, QStringLiteral("group-open")},
        {ChooserImage::Share, QStringLiteral("share")},
        {ChooserImage::Trading, QStringLiteral("trading")},
        {ChooserImage::Index, QStringLiteral("index")},
        {ChooserImage::ClosedGroup, QStringLiteral("group-closed")},
        {ChooserImage::Currency, QStringLiteral("currency")},
        {ChooserImage::Fund, QStringLiteral("fund")},
        {ChooserImage::SpecialGroup, QStringLiteral("portfolio-group")},
    };
    static QHash<int, QIcon> cache;
    if (!cache.contains(position))
        cache.insert(position, QIcon(QStringLiteral(":/archive/images/%1.svg").arg(files.value(position))));
    return cache.value(position);
}

} // namespace

f_scegli2::f_scegli2(QWidget* parent) : QDialog(parent) {
    setObjectName(QLatin1String(Names::SecurityChooser));
    setWindowTitle(QStringLiteral("Selezionare il Titolo Desiderato ..."));
    // There is no close-button hint, and reject() does nothing, so only the two buttons end the
    // dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Label1 = new QLabel(QStringLiteral("Titolo   (Tipo + Descrizione)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ProgramFont(8.25, true));

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    tree->setSortingEnabled(false); // children stay in the order they were added
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long name widens the column rather than being cut; the tree scrolls sideways.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&ok, QStringLiteral("&Ok"),
                QStringLiteral("Conferma la selezione del Titolo corrente ed esci"), true, "ok"},
               {&abbandona, QStringLiteral("&Annulla"), QStringLiteral("Annullamento Operazione ed Uscita"),
                false, "abbandona"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(tree, 1);
    layout->addLayout(buttons);

    // 9030 x 6300 twips, centred on the screen.
    setFixedSize(602, 420);
    // Centring uses rect() after setFixedSize, so the size must be fixed first. With no primary
    // screen, the window stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(ok, &QPushButton::clicked, this, &f_scegli2::ok_Click);
    connect(abbandona, &QPushButton::clicked, this, &f_scegli2::abbandona_Click);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { tree_DblClick(item); });
    // Only groups for which ChooserGroupShowsState holds switch between the open and closed icons;
    // every other node keeps the icon it was given when built.
    const auto showState = [](QTreeWidgetItem* item, int image) {
        if (ChooserGroupShowsState(item->data(0, KeyRole).toString()))
            item->setIcon(0, picture(image));
    };
    connect(tree, &QTreeWidget::itemExpanded, this,
            [showState](QTreeWidgetItem* item) { showState(item, ChooserImage::OpenGroup); });
    connect(tree, &QTreeWidget::itemCollapsed, this,
            [showState](QTreeWidgetItem* item) { showState(item, ChooserImage::ClosedGroup); });
    Form_Load();
}

void f_scegli2::Form_Load() {
    // ChooserLoaded is set only when the tree was built; a refused read leaves it unchanged.
    if (BuildChooserTree())
        MManager::ChooserLoaded = true;
}

bool f_scegli2::BuildChooserTree() {
    const WaitPointer wait;
    // The widget and items_ are emptied together, so node indexes restart at 1 and match the new
    // tree.
    tree->clear();
    items_.clear();
    QList<ChooserNode> nodes;
    {
        // One wait for the whole tree; a tree missing the groups another copy's lock refused would pass
        // for the archive's content.
        const LockRefusalScope load;
        ChooserTreeReadingBegins();
        nodes = ::BuildChooserTree(DataDatabase(), MManager::ActivePortfolioRN);
        // Checked inside the scope, before the node list is used. On refusal the tree stays empty
        // and nothing is published.
        if (load.refused()) {
            RefuseWindowLoad(this, QStringLiteral("l'elenco dei titoli"));
            return false;
        }
    }
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const ChooserNode& n : nodes) {
        // A parent must come before its children in the list: a parent key not seen yet makes
        // byKey.value give nullptr, and the node lands at top level.
        QTreeWidgetItem* parent = n.parent.isEmpty() ? nullptr : byKey.value(n.parent);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        item->setIcon(0, picture(n.image));
        item->setData(0, TagRole, n.tag);
        item->setData(0, KeyRole, n.key);
        item->setData(0, NameRole, n.nome);
        items_.append(item);
        // Set after the append, so the index counts from 1: the third node gets 3, and node(3)
        // returns items_[2].
        item->setData(0, IndexRole, items_.size());
        // A node with an empty key cannot be anyone's parent.
        if (!n.key.isEmpty())
            byKey.insert(n.key, item);
    }
    // Published only after the widget holds the same nodes, and only when the read was not
    // refused.
    PublishChooserNodes(nodes);
    return true;
}

void f_scegli2::showEvent(QShowEvent* e) {
    // Caller code 23 gets its own title; every other code gets the default one.
    setWindowTitle(MManager::ChooserCallerCode == 23
                       ? QStringLiteral("Selezionare un Titolo qualunque del Paniere da Eliminare ...")
                       : QStringLiteral("Selezionare il Titolo Desiderato ..."));
    QDialog::showEvent(e);
    // The arrows start from the kept selection: it becomes the tree's current node, in view.
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (!selected.isEmpty()) {
        // NoUpdate makes the node current without touching the selection. With nothing selected,
        // the first top-level node becomes current and stays unselected.
        tree->setCurrentItem(selected.first(), 0, QItemSelectionModel::NoUpdate);
        tree->scrollToItem(selected.first());
    } else if (!tree->currentItem() && tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    }
    tree->setFocus();
}

qint32 f_scegli2::selectedNodeIndex() const {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(0, IndexRole).toInt();
}

QTreeWidgetItem* f_scegli2::node(qint32 index) const {
    return index >= 1 && index <= items_.size() ? items_[index - 1] : nullptr;
}

qint32 f_scegli2::pickSelected() {
    // Both fields are zeroed first, so an empty selection or a group leaves no earlier pick
    // behind. That is why the callers save them beforehand.
    MManager::CurrentSecurityRN = 0;
    MManager::ChosenNodeIndex = 0;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (!selected.isEmpty())
        MManager::CurrentSecurityRN = selected.first()->data(0, TagRole).toInt();
    return MManager::CurrentSecurityRN;
}

QString f_scegli2::selectedName() const {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, NameRole).toString();
}

void f_scegli2::ok_Click() {
    // Saved before pickSelected zeroes them, to be put back if Ritorno refuses the pick.
    const qint32 node = MManager::ChosenNodeIndex;
    const quint64 reading = MManager::ChosenNodeReading;
    if (pickSelected() == 0)
        return; // nothing or a group: the window stays open
    // Recorded before Ritorno runs, together with the reading stamp of the tree the node came
    // from.
    MManager::ChosenNodeIndex = selectedNodeIndex();
    MManager::ChosenNodeReading = ChooserTreeReading();
    if (!Ritorno(selectedName())) {
        MManager::ChosenNodeIndex = node; // the pick did not happen
        MManager::ChosenNodeReading = reading;
        // A refused return ends the dialog as rejected rather than leaving it open.
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

void f_scegli2::tree_DblClick(QTreeWidgetItem*) {
    const qint32 node = MManager::ChosenNodeIndex;
    const quint64 reading = MManager::ChosenNodeReading;
    if (pickSelected() == 0)
        return; // a group only opens or closes
    if (!Ritorno(selectedName())) {
        MManager::ChosenNodeIndex = node;
        MManager::ChosenNodeReading = reading;
        done(QDialog::Rejected);
        return;
    }
    // The node then selected, in the chooser that is loaded now: after a rebuild, none.
    const auto* loaded =
        qobject_cast<f_scegli2*>(OpenRegisteredWindow(QLatin1String(Names::SecurityChooser)));
    // When the registered window is not an f_scegli2, qobject_cast gives nullptr and the index is
    // 0.
    MManager::ChosenNodeIndex = loaded ? loaded->selectedNodeIndex() : 0;
    MManager::ChosenNodeReading = ChooserTreeReading();
    done(QDialog::Accepted);
}

void f_scegli2::abbandona_Click() {
    // ChosenNodeIndex and ChosenNodeReading are left as they were, unlike on the two pick paths.
    MManager::CurrentSecurityRN = 0;
    MManager::ChooserCallerCode = 0;
    MManager::ChooserListedRows = MManager::ChooserListedPortfolioRN = 0;
    done(QDialog::Rejected);
}
