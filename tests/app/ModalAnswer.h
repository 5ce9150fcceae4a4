// Answers the next modal dialog from inside its own event loop: the answer runs as soon as a
// modal widget of the wanted type is active. Whatever modal widget is still open when the
// helper goes out of scope is rejected, so a failing test never leaves a dialog waiting.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace apptest {

template <class Dialog>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog*)> answer)
        : answerFn(std::move(answer))
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer.stop();
            answered = true;
            answerFn(d);
            // An answer that left the dialog open must not keep the test waiting.
            if (d->isVisible())
                if (auto* dialog = qobject_cast<QDialog*>(d))
                    dialog->reject();
        });
        timer.start();
    }
    ~ModalAnswer() { timer.stop(); }

    bool wasAnswered() const { return answered; }

private:
    std::function<void(Dialog*)> answerFn;
    QTimer timer;
    bool answered = false;
};

// Picks `path` in a file dialog and accepts it. The name field takes a picked file only while it
// does not have the keyboard (the toolkit leaves a field the user may be typing in alone), and a
// dialog that became the active window meanwhile gave it the keyboard: that goes first.
inline void chooseFile(QFileDialog* dialog, const QString& path)
{
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace apptest
