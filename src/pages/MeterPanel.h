#pragma once

#include <QWidget>

class CMeterPage;
class CParBase;

// The two meters of the main window's device pane (its control 1073): the
// input against the input scale, and the output of the chosen channel
// against that channel's output range.
class CMeterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CMeterPanel(QWidget* parent = nullptr);

    // Creates the two meter pages side by side and shows channel 0.
    void CreatePages();
    // Captions for a channel (0 to 3); a channel outside keeps the captions.
    void SelectChannel(int channel);
    // Shows the live values of a device set. The set is the caller's
    // snapshot: the panel copies what it draws and keeps no reference. A
    // value no read has given shows empty. Ranges the live reads do not give
    // come from uploaded, the settings last read from the device, when it is
    // of the same type; otherwise that meter draws no scale.
    void ShowDevice(const CParBase& set, int channel, const CParBase* uploaded = nullptr);

    // 0 the input meter, 1 the output meter; null before CreatePages.
    CMeterPage* Page(int index) const;
    int Channel() const { return m_nChannel; }

private:
    CMeterPage* m_apPage[2] = {nullptr, nullptr};
    int m_nChannel = -1;
};
