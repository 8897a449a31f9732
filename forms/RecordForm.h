#pragma once
// The record window: one journal record in the journal's stored edit form,
// modal, with save, cancel and signature buttons. An existing record of a
// writable dataset is edited under an edit lock (a HISTORY row of kind 2).
class TDataSet;

// Shows the current record of dataSet (it has the fields FULLPATH and
// RECID): viewed when the dataset cannot be modified, created when RECID is
// null, edited otherwise. Changes not saved with the save button are
// cancelled; the lock is removed on every way out of the window.
void ShowRecordForm(TDataSet* dataSet);
