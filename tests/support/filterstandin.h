#pragma once
// The record filter answering at once: whenever shown, it hands the grid the next conditions queued
// in `answers` (none left: no filter) and closes, as the user's OK would.

#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"

#include <QDialog>
#include <QTimer>

class FilterStandIn : public QDialog {
public:
    static inline QList<FilterConditions> answers;
    explicit FilterStandIn(QWidget* parent) : QDialog(parent) {}

protected:
    void showEvent(QShowEvent* e) override {
        QTimer::singleShot(0, this, [this] {
            MManager::FilterText = answers.isEmpty() ? FilterConditions() : answers.takeFirst();
            accept();
        });
        QDialog::showEvent(e);
    }
};

// The stand-in registered in the record filter's place, with no answer queued.
inline void RegisterFilterStandIn() {
    WindowRegistry::registerWindow(QLatin1String(Names::RecordFilter), [](QWidget* p) { return new FilterStandIn(p); });
    FilterStandIn::answers.clear();
}

inline FilterCondition FilterCond(const char* column, const char* op, const char* value) {
    return {QString(), QLatin1String(column), QLatin1String(op), QLatin1String(value)};
}
