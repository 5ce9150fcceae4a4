// Where Zoetra's installed files live. Every fixed path under the install root comes from here
// so that a local install and the tests can point them elsewhere.
#pragma once

#include <QString>

namespace zt {

inline constexpr const char* kDefaultInstallRoot = "/usr/local/Zoetra";

// The install root: ZOETRA_ROOT when the environment may be trusted, else the default.
QString installRoot();
QString moduleDirectory(); // <root>/modules
QString localeDirectory(); // <root>/locales/ (with the trailing slash locale names are appended to)
QString docDirectory();    // <root>/doc/

// Tests only: replaces the root for the rest of the process; an empty text restores the default.
void setInstallRootForTesting(const QString& root);

// False when the process started with raised rights (real and effective user or group ids
// differed at start-up). The environment must not then choose which code or device is used.
bool environmentTrusted();

// getenv() when the environment is trusted, else null.
const char* trustedEnv(const char* name);

} // namespace zt
