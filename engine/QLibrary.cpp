#include "QLibrary.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace zt {

QLibrary::QLibrary(const char* path)
{
    // dlopen takes a null or empty name as the program itself; that is no plug-in.
    if (!path || !*path) {
        qDebug("Could not open library %s. Reason was: %s\n", path ? path : "(null)", "no file name");
        return;
    }
    handle = dlopen(path, RTLD_NOW);
    if (!handle) {
        const char* reason = dlerror();
        qDebug("Could not open library %s. Reason was: %s\n", path, reason ? reason : "");
        return;
    }
    opened = true;
}

QLibrary::~QLibrary()
{
    if (opened)
        dlclose(handle);
}

void* QLibrary::procAddress(const char* name) const
{
    if (!opened || !name)
        return nullptr;
    return dlsym(handle, name);
}

} // namespace zt
