// icon-atlas FONT FOLDER: writes IconAtlas.png and IconAtlas.json into FOLDER
// (content/resources/UI in the repository) from the icon font FONT.
#include <cstdio>

#include "tools/icon-atlas/IconAtlasWriter.h"

int main(int _argc, char** _argv) {
    if (_argc != 3) {
        std::fprintf(stderr, "usage: icon-atlas MaterialIcons-Regular.ttf content/resources/UI\n");
        return 2;
    }
    return Bentfold::Tools::IconAtlasWriter::Write(_argv[1], _argv[2]) ? 0 : 1;
}
