// The engine asks the user for a whole number through this hook; the application installs
// its number-entry dialog here, so the engine needs none of the application's headers.
#pragma once

#include <QString>
#include <functional>

namespace zt {

// true when the user accepted; `value` then holds the number entered (0 for an empty entry).
using IntegerAsker = std::function<bool(const QString& caption, const QString& prompt, int initial, int min,
    int max, int& value)>;

// Asks through the installed asker; without one nothing is asked and the answer is false.
bool askInteger(const QString& caption, const QString& prompt, int initial, int min, int max, int& value);

// Installs the asker (an empty one removes it) and hands back the one installed before.
IntegerAsker setIntegerAsker(IntegerAsker asker);

} // namespace zt
