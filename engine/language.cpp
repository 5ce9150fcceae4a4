#include "language.h"

#include <cstddef>

#include "texttables.h"

int language = 0;

namespace {

// Callers ask for numbers their table has no text for (menus walk every id, and the
// accelerator table is shorter than the menu table), so a wrong number must stay harmless.
template <typename T, std::size_t N>
T pick(const T (&english)[N], const T (&german)[N], int n, T none)
{
    if (n < 0 || static_cast<std::size_t>(n) >= N)
        return none;
    return language != 0 ? german[n] : english[n];
}

} // namespace

const char* menutext(int n) { return pick(english_menutexts, german_menutexts, n, ""); }
int menuaccel(int n) { return pick(english_menuaccels, german_menuaccels, n, 0); }
const char* localtext(int n) { return pick(english_localtexts, german_localtexts, n, ""); }
const char* whatsthistext(int n) { return pick(english_whatsthistexts, german_whatsthistexts, n, ""); }

QKeySequence menuShortcut(int n)
{
    const int code = menuaccel(n);
    if (code == 0)
        return QKeySequence();
    // The tables keep the old toolkit's Ctrl bit (0x4000) plus the letter; Qt's modifier differs.
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(code & 0xFF)));
}
