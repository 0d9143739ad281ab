/*
 * Builds the about box from its template, with an icon that rescales itself and a version text;
 * name and version are build macros, and compiling stops if either is undefined.
 */
#include "shell/AboutDlg.h"

#include "shell/ProgramIcon.h"
#include "shell/Templates.h"
#include "widgets/DialogTemplate.h"

#include <QLabel>
#include <algorithm>

#ifndef ORV_VERSION
#error "ORV_VERSION names the program's version"
#endif
#ifndef ORV_PRODUCT_NAME
#error "ORV_PRODUCT_NAME names the program"
#endif

namespace
{
// The icon at the size of its template rectangle.
class CIconView : public QLabel
{
public:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        // The shorter side keeps the request square: a 48 by 32 label asks for a 32 by 32 pixmap.
        const int side = std::min(width(), height());
        setPixmap(ProgramIcon().pixmap(side, side));
    }
};
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    auto* icon = new CIconView;
    CreateDialogControls(this, g_dlgAbout, {{AboutIds::Icon, icon}});
    setWindowIcon(ProgramIcon());
    SetControlText(DlgItem(this, AboutIds::Version), FileVersion());
}

QString CAboutDlg::ProductName()
{
    return QStringLiteral(ORV_PRODUCT_NAME);
}

QString CAboutDlg::FileVersion()
{
    return QStringLiteral(ORV_VERSION);
}
