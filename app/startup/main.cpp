/*
 * Entry point: passes the arguments to zoetraMain with its default hooks.
 */
#include "startup/Startup.h"

int main(int argc, char** argv)
{
    return zoetraMain(argc, argv);
}
