// Runs a modal dialog the way the program does (exec()) and acts on it from inside its event
// loop. The dialog is always closed afterwards, even when a check in the driver failed early,
// so a test never hangs in exec().
#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace apptest {

struct ModalRun {
    int result = -1;
    bool closedByDriver = false; // false: the dialog was still open when the driver finished
};

// The dialog's push button with this text; a failure and null when there is none.
inline QPushButton* button(const QWidget& dialog, const char* text)
{
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

inline ModalRun execDriven(QDialog& dialog, const std::function<void(QDialog&)>& drive)
{
    ModalRun run;
    bool started = false;
    QTimer::singleShot(0, &dialog, [&] {
        started = true;
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(modal, &dialog);
        // Keys go where the user's would only once the window is active and has its focus.
        if (modal && waitFor([modal] { return modal->isActiveWindow(); }, 5000))
            drive(*modal);
        else
            ADD_FAILURE() << "the dialog did not become the active window";
        run.closedByDriver = !dialog.isVisible();
        if (dialog.isVisible())
            dialog.reject();
    });
    run.result = dialog.exec();
    EXPECT_TRUE(started);
    return run;
}

} // namespace apptest
