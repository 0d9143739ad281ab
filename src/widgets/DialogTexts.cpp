/*
 * Replaces the texts a window was built with by those of the language file, looked up by dialog
 * number and control id.
 */
#include "widgets/DialogTexts.h"

#include "language/ResourceDatabase.h"
#include "widgets/DialogTemplate.h"

#include <QWidget>

void ApplyDialogTexts(int dialog, QWidget* window)
{
    if (!window || !g_pResourceDatabase)
        return;
    const QString caption = g_pResourceDatabase->GetGuiText(dialog, 0);
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    for (QObject* child : window->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        const int id = ControlId(control);
        // Children without a control id give -1 and have no entry to look up.
        if (id < 0)
            continue;
        const QString text = g_pResourceDatabase->GetGuiText(dialog, id);
        if (!text.isEmpty())
            SetControlText(control, text);
    }
}
