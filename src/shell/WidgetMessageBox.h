#pragma once

#include "platform/MessageBox.h"

#include <memory>

class QMessageBox;
class QWidget;

// The program's message boxes: install ShowWidgetMessageBox with
// SetMessageBoxHandler at start-up. A modal window over the active window;
// asked from any other thread than the user-interface thread, it shows
// nothing (no worker thread ever waits on a person): the text goes to
// stderr and the default button is taken.
int ShowWidgetMessageBox(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons);

// For runs that nobody watches (a picture of the window): every text goes
// to stderr and the default button is taken.
int ShowMessageOnStderr(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons);

// The box ShowWidgetMessageBox shows, not yet shown (a picture of it).
std::unique_ptr<QMessageBox> CreateWidgetMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                                    MessageButtons buttons, QWidget* parent = nullptr);
