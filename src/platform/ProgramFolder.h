#pragma once

#include <QString>

// Folder of the running program file, without a trailing separator. Language
// files and the Japanese module are looked for there.
QString ProgramFolder();

// Makes ProgramFolder() answer folder instead (an empty folder restores the
// real one). For tests that need another set of files beside "the program".
void OverrideProgramFolder(const QString& folder);

// File name of the running program without folder and extension.
QString ProgramBaseName();
