#pragma once

#include <QString>

// Folder of the running program file, without a trailing separator. Language
// files and the Japanese module are looked for there.
QString ProgramFolder();

// File name of the running program without folder and extension.
QString ProgramBaseName();
