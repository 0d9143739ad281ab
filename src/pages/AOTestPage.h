#pragma once

#include "device/LinkJob.h"
#include "pages/PageAccess.h"

#include <QWidget>
#include <exception>
#include <functional>

class CParBase;
class QLineEdit;

// The loop test page (template 139): holds the device's outputs at values
// the user chooses. "Fixed I/O." and "Normal." switch the operating mode at
// once; "Set." and the presets only take the values, which are written at
// the next online poll that shows the outputs fixed (ShowDevice).
//
// Every device command sequence of the buttons and of the pending values is
// a job (m_runJob: the host's device session runs it between two polls;
// unset, the page has no device and sends nothing). While one is on its way
// the page's buttons are disabled and the wait cursor shows; its result is
// shown when it arrives. ReturnToNormal waits for its job, for a host that
// must know.
class CAOTestPage : public QWidget
{
    Q_OBJECT
public:
    explicit CAOTestPage(QWidget* parent = nullptr);
    ~CAOTestPage() override;

    // After every online poll, with a snapshot of the device set: enables and
    // shows the controls by the status word's bits 2 (outputs fixed) and 3
    // (settings locked) and the page's own enable, and writes the pending
    // values while the outputs are fixed. Failures are shown here.
    void ShowDevice(const CParBase& set);

    // What the host knows of the link, the Editing box and the device: the
    // page's note says from it why the loop test is not available (the
    // host disables the page while editing, and while the device is not
    // online), and the controls follow the page's enable at once.
    void SetAccess(const PAGEACCESS& access);
    // The note's text; empty while the loop test is available.
    QString NoteText() const;

    // The page's buttons; a failure is shown in a message box.
    void OnFixedOutput();
    void OnNormal();
    void OnSet();
    void OnPreset(int value);

    // Whether the outputs are held fixed as far as the program knows: the
    // outputs-fixed bit of the last polled status word, overruled by a mode
    // switch of this page since. Where no poll has read a status word,
    // whether "Fixed I/O." was sent without a later successful "Normal.".
    // The host asks the user before it leaves outputs fixed behind.
    bool IsOutputFixed() const { return m_bOutputFixed; }
    // Puts the device back into normal operation (mode 0), after the page's
    // jobs on their way; events are handled while it waits. Throws on
    // failure.
    void ReturnToNormal();
    // Forgets what is known of the outputs: for a new connection.
    void ResetOutputState() { m_bOutputFixed = false; }

    QLineEdit* Edit(int channel) const;

    // Whether a command sequence of the page is on its way.
    bool IsBusy() const { return m_nJobs > 0; }

    LinkJobRunner m_runJob;
    bool m_bPending = false;
    int m_anValue[4] = {0, 0, 0, 0};
    int m_nChannels = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void WritePending(const CParBase& set);
    void ApplyStates();
    void KeepNoteReadable();
    void ApplyButtonStates();
    void RunJob(LinkWork work, std::function<void(std::exception_ptr)> done);

    bool m_bOutputFixed = false;
    // The status word of the last set shown, and whether a poll read it.
    int m_nStatus = 0;
    bool m_bPolledStatus = false;
    PAGEACCESS m_access;
    bool m_bFixedAllowed = false;
    bool m_bNormalAllowed = false;
    int m_nJobs = 0;
};
