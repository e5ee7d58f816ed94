/*
 * Registers the signals window "f_segf" with the window registry, built by a lambda, shown as
 * child.
 */
#include "signals/registersignals.h"

#include "signals/f_segf.h"
#include "core/windowregistry.h"

void RegisterSignals() {
    WindowRegistry::registerWindow(QStringLiteral("f_segf"), [](QWidget* p) { return new f_segf(p); },
                                   WindowRegistry::Show::Child);
}
