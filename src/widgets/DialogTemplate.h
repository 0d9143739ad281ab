#pragma once

// Dialog templates: every window of the program is described by one
// constant table (its controls' ids, classes, template texts, styles and
// rectangles in dialog units), and one helper builds the widgets from it.
//
// Dialog units are those of Windows: a horizontal unit is a quarter of the
// dialog font's average Latin letter width, a vertical unit an eighth of its
// height. The helper measures the font the same way and places every control
// by converting its rectangle, so a window keeps the template's proportions
// with any font and at any display scale. It places the controls again when
// the dialog's font changes.
//
// Template texts are the English texts. They pass through Qt's translation
// with the template's context (QCoreApplication::translate(pszContext,
// text)), so the Japanese module supplies the Japanese template texts.
//
// Using it, in a dialog's constructor:
//
//     CreateDialogControls(this, g_dlgCompare, {{1004, &m_list}});
//     ApplyDialogTexts(134, this);                // language file texts
//     auto* close = DlgItem<QPushButton>(this, 2); // controls by id
//
// A control whose id is given in the member map is the dialog's own widget
// (a list of its own class, a meter); it is made a child of the dialog,
// placed and given its id like the rest. Pass members without a parent.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <map>
#include <vector>

// What a control becomes.
enum class DlgClass {
    Label,       // static text (QLabel, plain text, top-aligned, word-wrapped)
    Frame,       // static frame (QFrame, sunken panel)
    PushButton,  // QPushButton
    CheckBox,    // QCheckBox
    GroupBox,    // QGroupBox (a sibling of the controls it frames, as on Windows)
    Edit,        // QLineEdit
    DropList,    // QComboBox, not editable; the rectangle's height is that of the
                 // dropped-down list, the closed box keeps its natural height
    ListView,    // report list (QTableWidget), normally the dialog's own class
    TabControl,  // QTabWidget
    ProgressBar, // QProgressBar
    Trackbar,    // horizontal slider (QSlider) without tick marks
    RadioButton, // QRadioButton; the radio buttons of one dialog form one group
    Custom,      // a widget the dialog supplies; a plain QWidget otherwise
};

// Style bits of a control.
enum DlgStyle : unsigned {
    DLGS_NONE = 0,
    DLGS_HIDDEN = 1u << 0,   // not shown at creation
    DLGS_DISABLED = 1u << 1, // disabled at creation
    DLGS_CENTRE = 1u << 2,   // centred text
    DLGS_DEFAULT = 1u << 3,  // the default push button
    DLGS_READONLY = 1u << 4, // read-only edit
    DLGS_NOHEADER = 1u << 5, // list without column header
};

// Style bits of the dialog itself.
enum DlgFormStyle : unsigned {
    DLGF_POPUP = 0,       // a window of its own with a caption, fixed size
    DLGF_CHILD = 1u << 0, // a page inside another window: no caption, no frame
};

struct TEMPLATECONTROL
{
    int nId;
    DlgClass eClass;
    const char* pszText; // English template text; "" for none
    unsigned nStyle;     // DlgStyle bits
    int x, y, cx, cy;    // dialog units
};

struct DIALOGTEMPLATE
{
    int nId;                // template number (also the language file's gui number)
    const char* pszContext; // translation context, the dialog's class name
    const char* pszCaption; // English caption; "" for none
    unsigned nStyle;        // DlgFormStyle bits
    int cx, cy;             // client size in dialog units
    std::vector<TEMPLATECONTROL> vecControls;
};

// The dialog font: the desktop's sans font at 8 points ("MS Shell Dlg" 8),
// with a Japanese font first while Japanese is the language.
QFont DialogFont();

// Base units of a font as Windows measures them: width = the rounded
// average advance of "A".."Z""a".."z", height = ascent + descent.
QSize DialogBaseUnits(const QFont& font);

// A rectangle in dialog units (x, y, cx, cy) in pixels with the base units:
// x px = du * baseX / 4, y px = du * baseY / 8, rounded; the edges are
// converted, so neighbouring controls stay flush.
QRect DialogUnitsToPixels(const QRect& du, const QSize& baseUnits);

// Pixels of a dialog-unit rectangle with the dialog's current font.
QRect MapDialogRect(const QWidget* dialog, const QRect& du);

// Builds the template's controls as direct children of dialog, in template
// order (which is also the tab order), gives the dialog the dialog font,
// its size and (for a popup) its translated caption, and places everything.
// In a QDialog, button 1 accepts and button 2 rejects.
void CreateDialogControls(QWidget* dialog, const DIALOGTEMPLATE& tmpl, const std::map<int, QWidget*>& members = {});

// Places the controls of the dialog's template again with its current font
// (done by itself on a font change; the dialog's own changeEvent then sees
// the FontChange after the controls are in place).
void PlaceDialogControls(QWidget* dialog);

// The template a dialog was built from, or nullptr.
const DIALOGTEMPLATE* DialogTemplateOf(const QWidget* dialog);

// The control id of a widget built from a template, or -1.
int ControlId(const QWidget* control);
// Gives a widget made outside a template (an in-place editor) a control id.
void SetControlId(QWidget* control, int id);

// The direct child of dialog with the control id, or nullptr.
QWidget* DlgItem(const QWidget* dialog, int id);
template <class T> T* DlgItem(const QWidget* dialog, int id)
{
    return qobject_cast<T*>(DlgItem(dialog, id));
}

// Text of a control as the platform's window text: a label's or button's
// text, a group box's title, an edit's text, a window's caption.
void SetControlText(QWidget* control, const QString& text);
QString ControlText(const QWidget* control);

// A control's text as a title or in a sentence: without its mnemonic, the
// Japanese form "(&X)" dropped whole, a single "&" taken out, "&&" kept as "&".
QString TextWithoutMnemonic(const QString& text);
