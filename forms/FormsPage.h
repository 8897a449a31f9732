#pragma once
// Hands the main window's forms page the windows of this library: the
// creation wizard, the form designer, testing a stored form, the report
// name dialog, and the report designer and preview through the report host.
class TfrmJournalMain;

void ConnectFormsPage(TfrmJournalMain* mainWindow);
