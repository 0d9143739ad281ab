#pragma once

#include <QTableWidget>

// The rows of a comparison: section, caption, the device's value and the
// file's value. Each row's data (column 0, Qt::UserRole) holds 1 in bits 0
// to 15 when the row differs, and in bits 16 and up the number of compared
// sections before its own, so neighbouring sections take turns in two
// greens while differing values show red.
class CCompareList : public QTableWidget
{
    Q_OBJECT
public:
    explicit CCompareList(QWidget* parent = nullptr);

    // Whole rows, one selected at a time, read-only, a grid, no row
    // headers, fixed row height, no horizontal scroll bar; the host sets
    // the columns.
    void SetUpRows();

    // Text of the cell under a point of the viewport (the tool tip), or "".
    QString CellTextAt(const QPoint& viewportPos) const;

protected:
    bool viewportEvent(QEvent* e) override;
};
