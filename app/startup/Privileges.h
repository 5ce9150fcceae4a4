// Giving up raised rights after the start-up probe, for good.
#pragma once

#include <string>

namespace rights {

// Sets user and group ids (real, effective and saved) to the real ones, and the supplementary
// groups to the real user's when the process ran as root for another user; then checks that
// the rights cannot be taken back. False, with the reason, when any step fails.
bool dropForGood(std::string* error);

// Marks every descriptor above 2 close-on-exec, so nothing opened with raised rights reaches
// a program we start. Descriptors stay open: the frame-buffer mapping's library keeps using one.
void closeOnExecAbove2();

} // namespace rights
