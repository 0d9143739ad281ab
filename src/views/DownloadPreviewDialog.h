#pragma once

#include "parameters/SetComparison.h"
#include "views/CompareList.h"

#include <QDialog>

class CParBase;
class QLabel;
class QPushButton;

// Asks before a download writes: the settings that will change (section,
// parameter, the value the device holds, the value to be written) and
// their count, with Write and Cancel. Accepted means Write; Cancel, Escape
// and the window's close button reject. It only shows; neither set changes.
class CDownloadPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // found: what the device holds; target: what the download writes (of the
    // same type); flags: the channel bits of the download's selection.
    CDownloadPreviewDialog(const CParBase& found, const CParBase& target, int flags, QWidget* parent = nullptr);

    // The rows that differ, in the comparison's order (no other rows).
    const COMPARERESULT& Changes() const { return m_changes; }

    // The profile's "Settings"/"PreviewBeforeDownload" (default on).
    static bool IsEnabled();
    static void SetEnabled(bool enabled);

    QLabel* CountLine() const;
    // The settings of the file that a download of its type does not
    // transfer; empty for a type that transfers every setting.
    QLabel* NoteLine() const;
    QPushButton* WriteButton() const;
    QPushButton* CancelButton() const;

    CCompareList m_list;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FillList();
    void SetColumnWidths();

    COMPARERESULT m_changes;
};
