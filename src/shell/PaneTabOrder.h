#pragma once

class CNVXDlg;

// Puts the main window's controls into the order Tab follows: the device
// pane (link, editing, channel, its tabs and the page shown), the transfer
// buttons between the panes, then the file pane (file buttons, model, its
// tabs and page). The pages are children of the window laid over the tab
// controls, so without this they would come last, after the file pane.
void SetPaneTabOrder(CNVXDlg& window);
