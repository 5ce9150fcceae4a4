// The default player: the player window, and the number entry it asks its custom rate with.
#include "player/PlayerLauncher.h"

#include <QApplication>

#include "IntegerInput.h"
#include "ZTDiveWindow.h"
#include "language.h"
#include "dialogs/ZTInteger.h"

namespace zt {

namespace {

class WindowPlayer : public Player {
public:
    explicit WindowPlayer(const PlayRequest& r)
        : window(r.parent, r.projectData, r.fd, r.initDecodeFrame, r.decodeFrame, r.decodeAudio, r.settings,
              r.caption.constData(), r.path.constData(), r.flag)
    {
    }
    int exec() override { return window.exec(); }

private:
    ZTDiveWindow window;
};

// The text number of a caption the engine hands over as text; it picks the dialog's help page.
int captionNumber(const QString& caption)
{
    for (int n = 0; n < 239; ++n)
        if (localText(n) == caption)
            return n;
    return -1;
}

bool askWithNumberEntry(const QString& caption, const QString& prompt, int initial, int minimum, int maximum,
    int& value)
{
    const QByteArray promptText = prompt.toLatin1();
    ZTInteger dialog(QApplication::activeModalWidget(), captionNumber(caption), initial, minimum, maximum,
        promptText.constData());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = static_cast<int>(dialog.value());
    return true;
}

} // namespace

std::unique_ptr<Player> createDefaultPlayer(const PlayRequest& request)
{
    return std::make_unique<WindowPlayer>(request);
}

void installPlayerNumberEntry()
{
    setIntegerAsker(askWithNumberEntry);
}

} // namespace zt
