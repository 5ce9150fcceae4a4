// Answers the next modal dialog from inside its own event loop: the answer runs as soon as a
// modal widget of the wanted type is active. An answer that leaves the dialog open (a failed
// check, an accept the dialog refused) is followed by a reject, and whatever the helper has not
// answered when it goes out of scope stops being waited for, so a test never hangs in exec().
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <functional>

namespace zt::test {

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

// Chooses `path` in a file dialog that is up and accepts it. The name goes into the name field
// itself: selectFile() leaves a field that has the keyboard focus alone, and whether it has it
// yet depends on how fast the window came up.
inline void chooseFile(QFileDialog* dialog, const QString& path)
{
    const QFileInfo file(path);
    dialog->setDirectory(file.absolutePath());
    dialog->selectFile(file.fileName());
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(file.fileName());
    static_cast<QDialog*>(dialog)->accept(); // public in QDialog, where the file dialog hides it

}

} // namespace zt::test
