#include "app/program/Program.h"

// The game: a window that boots into the garage and runs until it is closed.
int main() {
    Program program;
    if (!program.Start({})) return 1;
    while (program.RunFrame()) {
    }
    program.Stop();
    return 0;
}
