#include "shell/startup.h"

int main(int argc, char** argv) { return yz::ProgramEntry(argc, argv); }
