#pragma once

#include <QString>
#include <functional>

// Seam over the platform's message box. The program installs a handler that
// shows a real window; tests install one that records the call, so no test
// ever waits on a modal window. Without a handler the text goes to stderr
// and the default button is taken.
// None: a plain box without an icon.
enum class MessageIcon { Error, Warning, Information, Question, None };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum MessageResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHandler =
    std::function<int(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons)>;

int ShowMessageBox(const QString& text, MessageIcon icon = MessageIcon::Error,
                   MessageButtons buttons = MessageButtons::Ok, const QString& caption = {});

// Installs handler and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
