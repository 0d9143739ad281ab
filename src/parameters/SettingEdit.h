#pragma once

#include <QString>
#include <QStringList>

class CParBase;

// The file pane's in-place edit of one row without its editor windows: the
// set opens its editor (BeginEdit) into a recorder instead of a widget, and
// the edit ends as the pane's editor ends it (ApplyEdit). Whatever the pane
// checks (the list, the number's form, the range as the set stands) is
// checked here by the same code, and fails with the same message.
class CSettingEdit
{
public:
    enum class EEditor { None, Text, List };

    // The editor the pane opens on the row now (None: the row shows its
    // value only), with the text it starts with or its list entries.
    static EEditor Open(CParBase& set, int item, QString* text = nullptr, QStringList* entries = nullptr);
    // The editor Open would open, by the rule the set's BeginEdit follows
    // (its edit kind now), without making the editor's texts.
    static EEditor Kind(const CParBase& set, int item);
    // The row's value as its editor offers it: the list's entry chosen, or
    // the text the text editor starts with; empty for a row without one.
    static QString EditorText(CParBase& set, int item);
    // The entries of a list row's editor, in the run's language: the row's
    // values from 0 up to the first that has no text.
    static QStringList ListEntries(const CParBase& set, int item);
    // The edit ends with list entry index chosen; throws CException as the
    // pane's edit does.
    static void Choose(CParBase& set, int item, int index);
    // The edit ends with text typed and accepted.
    static void Type(CParBase& set, int item, const QString& text);
};
