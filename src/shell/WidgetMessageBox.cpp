/*
 * Puts a message to the user in a modal QMessageBox, or on stderr where no box can be shown.
 * ShowWidgetMessageBox looks at the thread first: without an application object, or outside its
 * thread, ShowMessageOnStderr prints the text and answers at once through DefaultAnswer. Otherwise
 * CreateWidgetMessageBox builds the box and exec() blocks the caller until it is closed.
 */
#include "shell/WidgetMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>

namespace
{
QMessageBox::Icon IconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer is the agreeing one: YesNo and YesNoCancel give IDYES, the others IDOK. A caller that
// asks before doing something therefore goes ahead when nobody is there to be asked.
int DefaultAnswer(MessageButtons buttons)
{
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? IDYES : IDOK;
}
} // namespace

int ShowMessageOnStderr(const QString& text, const QString&, MessageIcon, MessageButtons buttons)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    return DefaultAnswer(buttons);
}

// The caller owns the box even when it has a parent. It must be destroyed before that parent,
// which would otherwise delete it as its child a second time.
std::unique_ptr<QMessageBox> CreateWidgetMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                                    MessageButtons buttons, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(IconOf(icon));
    box->setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    box->setText(text);
    // Without this Qt guesses the format from the text, and a message containing something like
    // "<b>" would lose characters to markup.
    box->setTextFormat(Qt::PlainText);
    // The standard buttons take their texts from Qt's translation of the
    // language in use.
    switch (buttons) {
    case MessageButtons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    return box;
}

int ShowWidgetMessageBox(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons)
{
    // Widgets may be used only in the application object's thread. The null test comes first
    // because the thread is asked of that object.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return ShowMessageOnStderr(text, caption, icon, buttons);
    const std::unique_ptr<QMessageBox> box =
        CreateWidgetMessageBox(text, caption, icon, buttons, QApplication::activeWindow());
    switch (box->exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closing the box answers as its one button, or as Cancel.
        return buttons == MessageButtons::Ok ? IDOK : IDCANCEL;
    }
}
