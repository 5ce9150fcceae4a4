#include "window/SeqName.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int getNextSeqName(std::string& name)
{
    size_t i = name.size();
    while (i > 0 && !isDigit(name[i - 1])) {
        if (name[i - 1] == '/')
            return 0;
        --i;
    }
    if (i == 0)
        return 0;

    std::string next = name;
    size_t at = i - 1;
    for (;;) {
        if (next[at] != '9') {
            ++next[at];
            name = std::move(next);
            return 1;
        }
        next[at] = '0';
        if (at > 0 && isDigit(next[at - 1])) {
            --at;
            continue;
        }
        // The carry leaves the run: it grows by one digit, unless nothing stands before it.
        if (at == 0)
            return 0;
        next.insert(at, 1, '1');
        name = std::move(next);
        return 1;
    }
}
