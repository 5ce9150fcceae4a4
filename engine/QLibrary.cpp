#include "QLibrary.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace zt {

QLibrary::QLibrary(const char* path)
{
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
