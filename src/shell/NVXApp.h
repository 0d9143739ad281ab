#pragma once

#include <QApplication>
#include <functional>

class CAppOptions;
class CNVXDlg;

// The program: chooses the language and the file pane's model from the
// profile (or this run's command line), then shows the main window, again
// as long as it ends with the OK result (a language switch rebuilds it).
class CNVXApp : public QApplication
{
    Q_OBJECT
public:
    CNVXApp(int& argc, char** argv);
    ~CNVXApp() override;

    // Start-up and the main window's run; returns the program's exit code:
    // 0, 2 for a command-line error, and for a picture run 3 when the port
    // could not be opened or 4 when the picture could not be written.
    int InitInstance();

    // Shows the main window as long as it ends with the OK result; each new
    // window is handed to onShowing before it runs. Returns the exit code
    // of a picture run, else 0.
    static int RunMainWindow(const CAppOptions& options, const std::function<void(CNVXDlg&)>& onShowing = {});
};
