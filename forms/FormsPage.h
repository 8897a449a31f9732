#pragma once
// Hands the main window's forms page the windows of this library: the
// creation wizard, the form designer, testing a stored form and the report
// name dialog. The report designer and preview are set by the report host.
class TfrmJournalMain;

void ConnectFormsPage(TfrmJournalMain* mainWindow);
