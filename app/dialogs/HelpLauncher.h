// Help pages: their addresses and the launcher that shows them in the external browser.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <QString>

namespace help {

// Context pages of dialogs that always have one.
inline constexpr int kProjectInfoPage = 2007;
inline constexpr int kSaveDialogPage = 2010;
inline constexpr int kModuleInfoPage = 3020;
inline constexpr int kSaveOptionsPage = 3250;
inline constexpr int kModuleGuiPage = 13500;
inline constexpr int kPalettePage = 13600;

// The context page of a page number in the current language.
QString pageUrl(int page);
// The context page of a dialog opened with the given caption (a localtext number); empty when
// that caption has no page.
QString captionUrl(int captionText);
// The documentation index in the current language.
QString documentationUrl();
// Shows the context page of a dialog opened with the given caption; nothing when it has none.
void showCaptionHelp(int captionText);

// What the launcher runs for an address: the browser's remote-control command, one argument
// per word, as the shell would have split it.
std::vector<std::string> browserCommand(const QString& url);

// Tests: replaces the process start (answers the child's pid, or -1 with errno set); an empty
// function restores the real one. The "no browser" warning goes through the engine's warnings.
using SpawnFunction = std::function<pid_t(const std::vector<std::string>& argv)>;
void setSpawnForTesting(SpawnFunction spawn);
// Help children started and not yet reaped.
int runningChildren();

} // namespace help

// Shows the page in the browser without making the program wait: 0 when the browser was
// started, -1 when it could not be (the warning has then been shown).
int showHelp(const char* url);
