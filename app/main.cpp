// Until the main window exists the program lists the loader and saver plug-ins it finds.
#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>

#include "ZTModuleHandler.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ZTModuleHandler handler;
    for (int kind : {int(ZTModuleHandler::Loaders), int(ZTModuleHandler::Savers)}) {
        handler.initGetNextModule(kind);
        for (QString path = handler.getNextModule(); !path.isEmpty(); path = handler.getNextModule())
            std::printf("%s\n", qPrintable(QFileInfo(path).fileName()));
    }
    return 0;
}
