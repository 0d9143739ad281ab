#pragma once

#include <QDialog>

// The about box (template 161): the program's icon, name and version.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The program's name and version, as the build gives them.
    static QString ProductName();
    static QString FileVersion();
};
