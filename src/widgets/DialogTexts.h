#pragma once

class QWidget;

// Sets the texts of a window from the language file's gui section of dialog
// number dialog: the caption from control 0, then each direct child that
// carries a control id (grandchildren are not visited). An empty or missing
// entry keeps the text the window has (its template text).
void ApplyDialogTexts(int dialog, QWidget* window);
