// The next file name of a numbered picture run (pic9.gif -> pic10.gif).
#pragma once

#include <string>

// Advances the last run of decimal digits in the name's final path component by one, keeping
// its width unless the carry leaves it (0099 -> 0100, 199 -> 200, 9 -> 10). Answers 1 and
// changes `name` when there is a next name; answers 0 and leaves `name` alone when the final
// component has no digit or the carry would run off the front of the name.
int getNextSeqName(std::string& name);
