#pragma once
// The update of the archive from a MetaStock tree: every first- and second-level
// folder under the main folder, then the alarm tests.

#include <QString>
#include <QStringList>

struct MetaStockFolders {
    QStringList level1, level2; // full paths, each level sorted by name without regard to case
};
// The sub-folders (not the main folder itself) that an update imports.
MetaStockFolders CollectMetaStockFolders(const QString& mainFolder);

// What a MetaStock import left out or stopped on, as one report; empty when nothing.
QString MetaStockImportReport(const QStringList& failures, const QStringList& damaged,
                              const QStringList& skipped, const QStringList& refused);

// The part of the report of an update that stopped because another copy held the data file: the
// folders it did not import, the one it stopped at first.
QString NotImportedWhileLockedText(const QStringList& folders);

// The message of an update that found no Master in any sub-folder of the main folder.
QString NothingToImportText(const QString& mainFolder);

// Imports the tree under MManager::MetaStock.DirMs with the stored options, under the busy
// state, and runs the alarm tests when the download options ask for them. Does nothing when
// ChosenFolder is empty; refuses with a message when DirMs is empty or no folder; says so when no
// sub-folder holds a Master.
void UpdateFromMetaStockTree();
