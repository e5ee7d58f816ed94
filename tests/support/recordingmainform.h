#pragma once
// A main window stand-in that records the status texts and the progress values it is given.

#include "core/mainform.h"

#include <QList>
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
