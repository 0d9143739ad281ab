#pragma once

#include <QWidget>

// The banner the main window blinks over its device pane while the
// device's outputs are held fixed: one centred line of template text. It
// has no behaviour of its own; its host places, shows and hides it.
class CMessagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CMessagePage(QWidget* parent = nullptr);

    // Drawn as a warning: black on amber, whatever the desktop's palette.
    static QColor WarningBackground();
    static QColor WarningText();
};
