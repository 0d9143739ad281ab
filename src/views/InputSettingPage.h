#pragma once

#include "platform/Observer.h"
#include "views/ParameterListCtrl.h"
#include "views/TableFileDialog.h"

#include <QWidget>

class CParBase;
class QPushButton;

// The page of the file tab control: one parameter list (control 1048) with
// the selected section of the file set, and under it the section's own
// button (1072) when the section has one; otherwise the list takes the
// button's place too.
class CInputSettingPage : public QWidget, public CObserver
{
    Q_OBJECT
public:
    explicit CInputSettingPage(QWidget* parent = nullptr);

    // Sets the page up as new: the list emptied and no section shown yet,
    // so the next ShowSection lays the page out and labels the button.
    void OnInitDialog();

    // Shows section of set, laying the page out when the section changed.
    void ShowSection(CParBase* set, int section);

    // Enables the button as the set allows after an edit in the list.
    void Update(CObservable* subject) override;

    QPushButton* SectionButton() const;
    // Fits the list above the section button (or in its place without
    // one); again after the page or the button has moved.
    void LayOut();

    CParameterListCtrl m_list;
    CParBase* m_pSet = nullptr;
    int m_nSection = -1;
    // What the section button opens the tables in: the table dialog, over
    // this page's window.
    CTableFileEditor m_tableFileEditor{this};
    ITableEditor* m_pTableEditor = &m_tableFileEditor;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void OnSectionButton();
};
