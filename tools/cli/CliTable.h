#pragma once

#include <QString>
#include <QStringList>

class CParBase;

// "table export PARFILE N TABLEFILE" writes table N (0 to 4) of a type V
// parameter file to a table file; "table import PARFILE N TABLEFILE" puts a
// table file into table N of the parameter file and saves it, as the table
// dialog's Save File and Open File with OK do. So tables can be prepared in
// a spreadsheet and merged into a parameter file without a window.
struct CLITABLEARGS
{
    bool bImport = false;
    QString strParameterFile;
    int nTable = 0;
    QString strTableFile;
};

// Reads the arguments after "table". On failure returns false with the
// reason, a text of the current language, in *error.
bool ParseTableArguments(const QStringList& args, CLITABLEARGS* out, QString* error);

// The warnings a download of set, loaded from the parameter file path, gets
// for each enabled table the device cannot use as it is (its X does not
// rise): the table, the point and the line of the file that holds its X,
// as the window rings the point and asks before a download. Empty when
// every table can be right.
QStringList TableWarnings(const CParBase& set, const QString& path);
