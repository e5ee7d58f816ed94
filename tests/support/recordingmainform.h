#pragma once
// A main window stand-in that records the status texts and the progress values it is given, and
// one that also has a printer.

#include "core/mainform.h"

#include <QList>
#include <QPrinter>
#include <QStringList>
#include <QWidget>

class RecordingMainForm : public MainFormHost {
public:
    QWidget window;
    QString text;
    QStringList texts;
    int value = 0;
    QList<int> history;
    QWidget* widget() override { return &window; }
    void setStatusText(const QString& t) override {
        text = t;
        texts.append(t);
    }
    QString statusText() const override { return text; }
    void setProgress(int v) override {
        value = v;
        history.append(v);
    }
    int progress() const override { return value; }
    void repaintStatus() override {}
};

// The same, with a printer of its own for the print commands.
class PrintingMainForm : public RecordingMainForm {
public:
    QPrinter paper{QPrinter::HighResolution};
    QPrinter* printer() override { return &paper; }
};
