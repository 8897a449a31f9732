#pragma once
// The main window as the program has it after connecting: the equipment
// picker, the node and password dialogs, both equipment trees filled and the
// pages bound to the data module (the reference list and the users opened).
#include <memory>

#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "journal/PasswordDlg.h"

inline std::unique_ptr<TfrmJournalMain> MakeConnectedMainWindow() {
    auto main = std::make_unique<TfrmJournalMain>();
    new TEQRefForm(main.get());
    new TEQNodeForm(main.get());
    new TPasswordDlg(main.get());
    EquipTreeCtl = main->EquipTree;
    FillEquipTree(EquipTreeCtl);
    FillEquipTree(EQRefForm->TreeView1);
    main->BindPagesData();
    return main;
}
