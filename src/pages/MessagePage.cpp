#include "pages/MessagePage.h"

#include "pages/Templates.h"

// The text is the template's own (translated with the language module);
// no language-file text is applied to it.
CMessagePage::CMessagePage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgMessagePage);
}
