// Kesh: the host program.
#include "HostMain.h"

int main(int argc, char** argv) { return hostMain(argc, argv); }
