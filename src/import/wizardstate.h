#pragma once
// What the import/export wizard shows and enables, held apart from its widgets: the page, the
// operation and every choice, the captions and the example line that follow from them, and the
// model files (".wie") that keep the choices.

#include "core/result.h"
#include "import/wizardascii.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The characters of `path` after its last "/" or "\"; the whole text without one.
QString FileNameFromPath(const QString& path);

class WizardState {
public:
    enum Operation { MetaStockImport = 0, AsciiImport = 1, AsciiExport = 2 };
    static constexpr int kPages = 5;

    int page = 1;
    Operation operation = MetaStockImport;
    WizardAsciiSettings ascii; // fields, date format, reference ticker, ch_creatit
    bool exportAll = true;     // ch_expall
    bool runTests = true;      // ch_test

    void next();
    void back();

    QString pageCaption() const; // "scheda 1 di 5"
    bool backEnabled() const { return page > 1; }
    bool nextEnabled() const { return page < kPages; }
    QString closeCaption() const; // "Ann&ulla", or "&Fine" on the last page
    QString runCaption() const;   // the caption of `importa`

    bool fieldsEnabled() const { return operation != MetaStockImport; }
    bool dateFormatEnabled() const { return operation != MetaStockImport; }
    bool createEnabled() const { return operation != AsciiExport; }
    bool exportAllEnabled() const { return operation == AsciiExport; }
    bool testsEnabled() const { return operation != AsciiExport; }

    // "Es.:  " and the eleven fields' tokens (a blank for the blank item), joined by commas.
    QString exampleLine() const;

    // The seventeen lines of a model file, Windows-1252, each ended by CR LF.
    QByteArray modelFile() const;
    // Applies a model file's lines as the wizard loads them: every line is taken, none refused.
    void applyModel(const QByteArray& bytes);

    // The item of `items` a model line selects: the first whose trimmed text equals the trimmed
    // line, else the last item.
    static int matchItem(const QStringList& items, const QString& line);
};

// A model is seventeen short lines; a file far larger, a folder, a pipe or a device is no model
// and is refused unread.
inline constexpr qint64 kMaxWizardModelBytes = 64 * 1024;

// Writes and reads a model file; the window keeps its state when either fails, and a failed read
// names the file.
Result SaveWizardModel(const QString& path, const WizardState& state);
Result LoadWizardModel(const QString& path, WizardState& state);
