// Placeholder tables: every number answers an empty text until the generated tables land.
#include "language.h"

int language = 0;

const char* menutext(int) { return ""; }
int menuaccel(int) { return 0; }
const char* localtext(int) { return ""; }
const char* whatsthistext(int) { return ""; }

QKeySequence menuShortcut(int n)
{
    const int code = menuaccel(n);
    if (code == 0)
        return QKeySequence();
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(code & 0xFF)));
}

extern "C" void LVLocaleHandler(int, char* buffer)
{
    if (buffer)
        buffer[0] = 0;
}
