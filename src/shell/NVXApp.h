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

    // Reads the command line in the language it chooses (else the
    // profile's). Needs no window system, only a QCoreApplication, so that
    // --help, --version and a wrong argument are answered on a machine
    // without a display. Returns -1 when the program is to run, else the
    // exit code: 0 after --help or --version, 2 for a wrong argument.
    static int ReadCommandLine(const QStringList& args, CAppOptions* options);

    // Start-up with the options ReadCommandLine gave, and the main window's
    // run; returns the program's exit code: 0, and for a picture run 3 when
    // the port could not be opened or 4 when the picture could not be
    // written; 128 + the signal's number when a stop signal ended it.
    int InitInstance(const CAppOptions& options);

    // Shows the main window as long as it ends with the OK result; each new
    // window is handed to onShowing before it runs. Returns the exit code
    // of a picture run or of a stop signal, else 0.
    static int RunMainWindow(const CAppOptions& options, const std::function<void(CNVXDlg&)>& onShowing = {});

#if defined(__SANITIZE_THREAD__)
    // Tells ThreadSanitizer that a posted event's handler runs after its
    // posting (Qt's own ordering, which it cannot see).
    bool notify(QObject* receiver, QEvent* event) override;
#endif
};
