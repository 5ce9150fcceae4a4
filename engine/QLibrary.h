// One loaded plug-in library. The program's own class, not the toolkit's of the same name.
#pragma once

namespace zt {

class QLibrary {
public:
    // Opens with immediate binding; a library with unresolved symbols stays not opened.
    explicit QLibrary(const char* path);
    ~QLibrary();

    QLibrary(const QLibrary&) = delete;
    QLibrary& operator=(const QLibrary&) = delete;

    bool isOpened() const { return opened; }
    void* procAddress(const char* name) const;

private:
    bool opened = false;
    void* handle = nullptr;
};

} // namespace zt
