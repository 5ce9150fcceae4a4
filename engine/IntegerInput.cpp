/*
 * Keeps one process-wide asker in a function-local static behind askInteger and setIntegerAsker.
 */
#include "IntegerInput.h"

#include <utility>

namespace zt {

namespace {
IntegerAsker& installed()
{
    static IntegerAsker asker;
    return asker;
}
} // namespace

bool askInteger(const QString& caption, const QString& prompt, int initial, int min, int max, int& value)
{
    // Calling an empty std::function would throw, hence this test.
    if (!installed())
        return false;
    return installed()(caption, prompt, initial, min, max, value);
}

IntegerAsker setIntegerAsker(IntegerAsker asker)
{
    return std::exchange(installed(), std::move(asker));
}

} // namespace zt
