// The texts of the help menu and of the command line, in German.
#pragma once

#include <QString>

// The train data file format, with the example file, as rich text.
QString DateiformatText();
// Version, licence and what the program does, as rich text.
QString UeberText();
