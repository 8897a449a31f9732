#pragma once
// Shows a report's dialog page as a modal window; on OK the controls'
// values are written back to the dialog controls (Text, Checked, Date),
// where expressions read them by the control's name.
class TfrDialogPage;
class QDialog;

bool ShowDialogPage(TfrDialogPage* page);
// The window of a dialog page (for tests and the preview): accepting it
// stores the values.
QDialog* CreateDialogPageWindow(TfrDialogPage* page);
