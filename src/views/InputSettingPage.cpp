/*
 * Shows one section of a parameter set in the list and keeps the section's button in step with it.
 * ShowSection hands set and section to the list and refreshes it; an edit in the list comes back
 * through Update, and a click on the button calls the set and then refreshes the list again. The
 * page never deletes m_pSet and copes with it being null.
 */
#include "views/InputSettingPage.h"

#include "parameters/ParBase.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "views/Templates.h"
#include "widgets/FailureMessage.h"

#include <QKeyEvent>
#include <QPushButton>

CInputSettingPage::CInputSettingPage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgInputSettingPage, {{InputSettingIds::List, &m_list}});
    m_list.AddObserver(this);
    connect(SectionButton(), &QPushButton::clicked, this, &CInputSettingPage::OnSectionButton);
    OnInitDialog();
}

QPushButton* CInputSettingPage::SectionButton() const
{
    return DlgItem<QPushButton>(this, InputSettingIds::SectionButton);
}

void CInputSettingPage::OnInitDialog()
{
    m_nSection = -1;
    m_list.InitList();
}

void CInputSettingPage::LayOut()
{
    QPushButton* button = SectionButton();
    const QString text = m_pSet ? m_pSet->GetSectionButtonText(m_nSection, 0) : QString();
    if (!text.isEmpty()) {
        // With a button at pixels 300 to 323 the list gets a height of 296, or of 324 when the
        // button is hidden.
        m_list.resize(width(), button->geometry().top() - 4);
        button->setText(text);
        button->show();
    } else {
        m_list.resize(width(), button->geometry().bottom() + 1);
        button->hide();
    }
    // Comes last, since it fits whole rows into the height just set.
    m_list.FitHeightToRows();
}

void CInputSettingPage::ShowSection(CParBase* set, int section)
{
    m_pSet = set;
    // Showing the same section again, even from another set, skips the layout and leaves an open
    // editor standing; only the values are refreshed.
    if (section != m_nSection) {
        m_nSection = section;
        LayOut();
        m_list.HideEditors();
    }
    SectionButton()->setEnabled(set && set->HasSectionButton(section, 0));
    m_list.m_pSet = set;
    m_list.m_nSection = section;
    m_list.Refresh();
    update();
}

void CInputSettingPage::Update(CObservable* subject)
{
    if (subject != &m_list)
        return;
    QPushButton* button = SectionButton();
    // isVisibleTo does not depend on the page itself being on screen, so the button is kept
    // current on a hidden page too.
    if (button->isVisibleTo(this))
        button->setEnabled(m_pSet && m_pSet->HasSectionButton(m_nSection, 0));
}

void CInputSettingPage::OnSectionButton()
{
    if (!m_pSet)
        return;
    Guarded([this] { m_pSet->OnSectionButton(m_pTableEditor, m_nSection, 0); }, MessageIcon::Warning);
    m_list.m_pSet = m_pSet;
    m_list.m_nSection = m_nSection;
    m_list.Refresh();
}

void CInputSettingPage::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        m_list.HideEditors();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CInputSettingPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The template has just placed the controls anew for the font.
    if (e->type() == QEvent::FontChange && m_nSection != -1)
        LayOut();
}
