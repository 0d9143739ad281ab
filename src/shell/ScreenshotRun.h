#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class CNVXDlg;

// A run that ends with a picture of the main window: once two status polls
// in a row have found the device online and the window shows them, or when
// the port could not be opened, or at the latest after the wait (ten
// seconds, CWaitTimes), the window's picture is written to the file and the
// run ends.
class CScreenshotRun : public QObject
{
    Q_OBJECT
public:
    CScreenshotRun(CNVXDlg& window, const QString& path, bool connectAsked);

    // 0 when the picture was written, 3 when the port could not be opened
    // (the picture is written all the same), 4 when the picture could not
    // be written; -1 while the run goes on.
    int ExitCode() const { return m_nExitCode; }

private:
    void OnPolled();
    void Take(int code);

    CNVXDlg& m_window;
    QString m_strPath;
    bool m_bConnectAsked;
    QTimer m_timer;
    int m_nExitCode = -1;
};
