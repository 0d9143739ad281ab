/*
 * Builds a dialog's controls from a template in dialog units and keeps them in place when the font
 * changes. CreateDialogControls sets the font, makes or adopts each control, tags it with its id
 * and hands it to a CDialogLayout, a child object of the dialog that is found again by its name.
 * DlgItem, ControlText and the other helpers work on those tags and widgets, so they find the
 * controls only after CreateDialogControls has run. All sizes derive from the dialog's font
 * through DialogBaseUnits.
 */
#include "widgets/DialogTemplate.h"

#include "language/LanguageModule.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

namespace
{
const char kIdProperty[] = "dlgControlId";

// Keeps a dialog's controls where its template puts them.
class CDialogLayout : public QObject
{
public:
    // The layout belongs to the dialog and goes with it. It keeps only a reference to the
    // template, which must therefore outlive the dialog.
    CDialogLayout(QWidget* dialog, const DIALOGTEMPLATE& tmpl) : QObject(dialog), m_pDialog(dialog), m_tmpl(tmpl)
    {
        setObjectName(QStringLiteral("dialogLayout"));
    }

    void Add(QWidget* control) { m_controls.push_back(control); }

    void Place()
    {
        const QSize base = DialogBaseUnits(m_pDialog->font());
        const QSize client = DialogUnitsToPixels(QRect(0, 0, m_tmpl.cx, m_tmpl.cy), base).size();
        // A child page only gets a starting size, so its container can stretch it later; a popup
        // is fixed to its template size.
        if (m_tmpl.nStyle & DLGF_CHILD)
            m_pDialog->resize(client);
        else
            m_pDialog->setFixedSize(client);
        // Controls and template entries are matched by index, so Add must be called once for each
        // entry and in the template's order.
        for (size_t i = 0; i < m_controls.size() && i < m_tmpl.vecControls.size(); ++i) {
            QWidget* w = m_controls[i];
            // A control deleted meanwhile leaves a null QPointer, which keeps its slot so that the
            // later indexes still fit.
            if (!w)
                continue;
            const TEMPLATECONTROL& c = m_tmpl.vecControls[i];
            QRect r = DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), base);
            // A drop list's template height includes its dropped-down list.
            if (c.eClass == DlgClass::DropList)
                r.setHeight(std::min(r.height(), w->sizeHint().height()));
            w->setGeometry(r);
        }
    }

    const DIALOGTEMPLATE& Template() const { return m_tmpl; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // New font metrics change the base units, so everything is placed again. Place sets no
        // font and so does not bring this event about itself.
        if (watched == m_pDialog && e->type() == QEvent::FontChange)
            Place();
        // False lets the dialog handle the event as usual.
        return false;
    }

private:
    QWidget* m_pDialog;
    const DIALOGTEMPLATE& m_tmpl;
    std::vector<QPointer<QWidget>> m_controls;
};

CDialogLayout* LayoutOf(const QWidget* dialog)
{
    // The class has no Q_OBJECT, so the object name is what picks the layout out; no other direct
    // child may bear it.
    return dialog ? dialog->findChild<CDialogLayout*>(QStringLiteral("dialogLayout"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QString JapaneseFamily()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    // A proportional gothic reads like the Japanese system dialog font.
    for (const char* wanted : {"PGothic", "UI Gothic", "Sans CJK JP", "Gothic", "Sans"}) {
        for (const QString& family : families)
            if (family.contains(QLatin1String(wanted), Qt::CaseInsensitive))
                return family;
    }
    // Without a match any Japanese family will do; an empty result tells DialogFont to keep the
    // system family alone.
    return families.isEmpty() ? QString() : families.first();
}

// The new control has no parent yet; CreateDialogControls gives it to the dialog, which then owns
// it.
QWidget* MakeControl(const TEMPLATECONTROL& c)
{
    switch (c.eClass) {
    case DlgClass::Label: {
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    }
    case DlgClass::Frame: {
        auto* frame = new QFrame;
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return frame;
    }
    case DlgClass::PushButton:
        return new QPushButton;
    case DlgClass::CheckBox:
        return new QCheckBox;
    case DlgClass::GroupBox:
        return new QGroupBox;
    case DlgClass::Edit:
        return new QLineEdit;
    case DlgClass::DropList:
        return new QComboBox;
    case DlgClass::ListView: {
        auto* list = new QTableWidget;
        list->verticalHeader()->hide();
        return list;
    }
    case DlgClass::TabControl:
        return new QTabWidget;
    case DlgClass::ProgressBar: {
        auto* bar = new QProgressBar;
        bar->setTextVisible(false);
        return bar;
    }
    case DlgClass::Trackbar:
        return new QSlider(Qt::Horizontal);
    case DlgClass::RadioButton:
        return new QRadioButton;
    case DlgClass::Custom:
        break;
    }
    return new QWidget;
}

// Style bits act on the dialog's own widgets as on the built ones.
void ApplyStyle(QWidget* w, const TEMPLATECONTROL& c)
{
    // Each cast gives null for other widget kinds, so a style bit that does not fit the control
    // has no effect.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setAlignment(Qt::AlignTop | ((c.nStyle & DLGS_CENTRE) ? Qt::AlignHCenter : Qt::AlignLeft));
    if (auto* button = qobject_cast<QPushButton*>(w); button && (c.nStyle & DLGS_DEFAULT))
        button->setDefault(true);
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && (c.nStyle & DLGS_READONLY))
        edit->setReadOnly(true);
    if (auto* table = qobject_cast<QTableView*>(w); table && (c.nStyle & DLGS_NOHEADER))
        table->horizontalHeader()->hide();
    w->setEnabled(!(c.nStyle & DLGS_DISABLED));
    w->setVisible(!(c.nStyle & DLGS_HIDDEN));
}
} // namespace

QFont DialogFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families{font.family()};
    if (g_nLanguage == 1) {
        const QString japanese = JapaneseFamily();
        // The Japanese family goes in front and the system family stays behind it as the fallback.
        if (!japanese.isEmpty())
            families.prepend(japanese);
    }
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.0);
    return font;
}

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int extent =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width, rounded in whole numbers: an extent of 338 gives 338 / 26 = 13, then
    // (13 + 1) / 2 = 7. The floor of 1 keeps the units from becoming zero.
    return QSize(std::max(1, (extent / 26 + 1) / 2), std::max(1, metrics.height()));
}

QRect DialogUnitsToPixels(const QRect& du, const QSize& baseUnits)
{
    auto mapX = [&](int v) { return static_cast<int>(std::lround(double(v) * baseUnits.width() / 4.0)); };
    auto mapY = [&](int v) { return static_cast<int>(std::lround(double(v) * baseUnits.height() / 8.0)); };
    // The edges are rounded, not the sizes, so controls that touch in the template touch on
    // screen. With a base width of 7, x 5 and cx 50 give 9 and 96, a width of 87, where rounding
    // 87.5 alone would give 88.
    const int left = mapX(du.x());
    const int top = mapY(du.y());
    const int right = mapX(du.x() + du.width());
    const int bottom = mapY(du.y() + du.height());
    return QRect(left, top, right - left, bottom - top);
}

QRect MapDialogRect(const QWidget* dialog, const QRect& du)
{
    return DialogUnitsToPixels(du, DialogBaseUnits(dialog->font()));
}

void CreateDialogControls(QWidget* dialog, const DIALOGTEMPLATE& tmpl, const std::map<int, QWidget*>& members)
{
    // The font comes first because Place measures it.
    dialog->setFont(DialogFont());
    if (tmpl.nStyle & DLGF_CHILD) {
        dialog->setWindowFlags(Qt::Widget);
    } else if (*tmpl.pszCaption) {
        dialog->setWindowTitle(QCoreApplication::translate(tmpl.pszContext, tmpl.pszCaption));
    }
    auto* layout = new CDialogLayout(dialog, tmpl);
    QWidget* previous = nullptr;
    for (const TEMPLATECONTROL& c : tmpl.vecControls) {
        const auto member = members.find(c.nId);
        // A widget passed in for this id is used instead of a built one; a null entry counts as
        // none.
        QWidget* w = member != members.end() && member->second ? member->second : MakeControl(c);
        w->setParent(dialog);
        SetControlId(w, c.nId);
        // An empty template text leaves the text of a passed-in widget alone.
        if (*c.pszText)
            SetControlText(w, QCoreApplication::translate(tmpl.pszContext, c.pszText));
        // This must follow setParent: making a widget visible while it has no parent would open it
        // as a window of its own.
        ApplyStyle(w, c);
        // Only a real QDialog can be accepted or rejected; on a plain page, buttons 1 and 2 get no
        // connection here.
        if (auto* box = qobject_cast<QDialog*>(dialog)) {
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                if (c.nId == 1)
                    QObject::connect(button, &QAbstractButton::clicked, box, &QDialog::accept);
                else if (c.nId == 2)
                    QObject::connect(button, &QAbstractButton::clicked, box, &QDialog::reject);
            }
        }
        // The tab order follows the template; controls that take no focus, such as labels, are
        // passed over and do not break the chain.
        if (previous && w->focusPolicy() != Qt::NoFocus)
            QWidget::setTabOrder(previous, w);
        if (w->focusPolicy() != Qt::NoFocus)
            previous = w;
        layout->Add(w);
    }
    layout->Place();
    // Installed last, so the font set above does not start a layout before the controls exist.
    dialog->installEventFilter(layout);
}

void PlaceDialogControls(QWidget* dialog)
{
    if (CDialogLayout* layout = LayoutOf(dialog))
        layout->Place();
}

const DIALOGTEMPLATE* DialogTemplateOf(const QWidget* dialog)
{
    const CDialogLayout* layout = LayoutOf(dialog);
    return layout ? &layout->Template() : nullptr;
}

int ControlId(const QWidget* control)
{
    if (!control)
        return -1;
    const QVariant id = control->property(kIdProperty);
    return id.isValid() ? id.toInt() : -1;
}

void SetControlId(QWidget* control, int id)
{
    // ControlId reads this property back; the object name is not used for the lookup.
    control->setProperty(kIdProperty, id);
    control->setObjectName(QStringLiteral("ctl%1").arg(id));
}

QWidget* DlgItem(const QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    // Only direct children are searched, so a control inside a nested page must be looked up on
    // that page.
    for (QObject* child : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && ControlId(w) == id)
            return w;
    }
    return nullptr;
}

void SetControlText(QWidget* control, const QString& text)
{
    // ControlText tests the kinds in the same order, so a text set here is read back from the same
    // place. Other widgets keep it as their window title, and null is ignored.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (control)
        control->setWindowTitle(text);
}

QString ControlText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return control ? control->windowTitle() : QString();
}

QString TextWithoutMnemonic(const QString& text)
{
    // Matches a mnemonic appended in brackets, which goes as a whole: "Open(&O)" becomes "Open".
    static const QRegularExpression suffix(QStringLiteral("\\(&[^&]\\)"));
    QString plain = text;
    plain.remove(suffix);
    QString result;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // "&Save && Close" becomes "Save & Close"; a lone "&" at the very end is dropped.
        if (plain.at(i) == QLatin1Char('&') && i + 1 < plain.size()) {
            ++i; // the next character stands, an "&" of "&&" too
        } else if (plain.at(i) == QLatin1Char('&')) {
            continue;
        }
        result += plain.at(i);
    }
    return result;
}
