// Start-up: the application object, the windows in their creation order,
// then the message loop until the main window closes.
#include "app/Connection.h"
#include "forms/ColorUnit.h"
#include "forms/CrtUnit.h"
#include "forms/DesignUnit.h"
#include "forms/FormsPage.h"
#include "forms/ItemsUnit.h"
#include "forms/MagCtrls.h"
#include "forms/PicDialogUnit.h"
#include "forms/RepName.h"
#include "forms/RepUnit_funcs.h"
#include "forms/UsUnit.h"
#include "forms/oiUnit.h"
#include "journal/DBCreate.h"
#include "journal/DBStream.h"
#include "journal/DMUnit.h"
#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/NodeForm.h"
#include "journal/PasswordDlg.h"
#include "journal/Permissions.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtTranslations.h"
#include "signature/GenUnit.h"
#include "signature/Signature.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("journal-admin"));
    app.setApplicationVersion(QStringLiteral(JA_VERSION));
    InstallQtTranslations(app);
    // The classes stored forms may contain, before any window exists.
    RegisterUFormVocabulary();
    // The journal functions of report expressions.
    RegisterJournalReportFunctions();
    auto* main = new TfrmJournalMain;
    auto* dm = new TDM;
    RegisterJournalDataSets(dm);
    auto* connect = new TConnect(main);
    new TNodeForm(main);
    new TProps(main);
    new TCrtForm(main);
    new TColorDlg(main);
    new TItemsForm(main);
    new TRepName(main);
    (new TfrmDBCreate(main))->OnDatabaseCreated = [connect] { connect->LoadDatabase(); };
    new TGenForm(main);
    new TEQRefForm(main);
    new TEQNodeForm(main);
    new TfrmPermissions(main);
    new TPasswordDlg(main);
    main->ShowKeyGenerator = [](int uid) { GenForm->Execute(uid); };
    main->OnShowConnect = [connect] { connect->Present(); };
    FormDesignerHook = OpenDesignerWindow;
    JoinInspectorToDesigner();
    ConnectFormsPage(main);
    EnabledButtonsHook = [connect](bool enable) { connect->EnabledButtons(enable); };
    // The record window's sign button and the history query's signature check.
    RegisterSignatureWindow();
    ShowPicDialogHook = ShowPicDialog;
    main->show();
    const int rc = app.exec();
    delete main;
    delete dm;
    return rc;
}
