#include "pages/MessagePage.h"

#include "pages/Templates.h"

#include <QColor>
#include <QPalette>

// The text is the template's own (translated with the language module);
// no language-file text is applied to it.
CMessagePage::CMessagePage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgMessagePage);
    // Fixed outputs must not pass unseen: the whole strip carries its own
    // colours, so a dark or high-contrast palette keeps it readable.
    QPalette look = palette();
    look.setColor(QPalette::Window, WarningBackground());
    look.setColor(QPalette::WindowText, WarningText());
    setPalette(look);
    setAutoFillBackground(true);
}

QColor CMessagePage::WarningBackground()
{
    return QColor(255, 200, 0);
}

QColor CMessagePage::WarningText()
{
    return QColor(0, 0, 0);
}
