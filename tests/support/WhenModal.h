#pragma once
// Answers a modal dialog that a test's next statement opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

// Runs f on the open modal dialog (of class D) once its event loop turns;
// a dialog that f leaves open is rejected, so the test goes on.
template <class D = QDialog, class F>
void WhenModal(F f) {
    QTimer::singleShot(0, [f] {
        auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        f(d);
        if (d->isVisible()) d->reject();
    });
}
