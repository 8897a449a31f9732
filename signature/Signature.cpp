/*
 * A window that lists one record's signatures, checks each one, and lets the user sign, revoke
 * their own signature, or view the signed copy. Each signature row holds RECCONTEXT: the record's
 * row saved through a memory dataset, compressed with LZRW1 and Base64-encoded. The signed digest
 * is a SHA hash of the kDigestFields values, signed with the secret key read from the user's
 * token. Two calculated fields show whether each signature verifies against its row's public key
 * and whether the stored copy equals currentContext_, the copy built from the record as it is now.
 * OpenSignatures must run before the window is shown.
 */
#include "signature/Signature.h"

#include <QBuffer>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <tuple>

#include "crypto/ECCrypt.h"
#include "crypto/ECCrypt_text.h"
#include "crypto/LZRW1.h"
#include "crypto/MemSet.h"
#include "crypto/SHA.h"
#include "crypto/dls_tmc.h"
#include "forms/MagCtrls.h"
#include "forms/RecordForm.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/core/Base64.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The digest covers these fields in this order, joined by commas. RECCONTEXT is among them, so a
// signature also covers the saved copy of the record.
const QString kDigestFields = QStringLiteral("DATECREATE,UID,FIO,COMMENT,RECCONTEXT");

void error(const QString& text) { MessageBoxes::Show(text, kCaptionError, MsgIcon::Error, MsgButtons::Ok); }

// A copy with a buffer of its own, so that wiping one never leaves the other.
QString deepCopy(const QString& s) { return QString(s.constData(), s.size()); }

// The digest the key check signs and verifies: any fixed pattern serves.
QByteArray testDigest() {
    // Twenty bytes, the same length as the digests HashFields gives.
    QByteArray d(20, '\0');
    for (int i = 0; i < 20; ++i) d[i] = char(0xA5 ^ (i * 13));
    return d;
}

QString firstLine(const QString& text) {
    // The text up to its first CR or LF, or the whole text when there is none; "AB\r\nCD" gives
    // "AB".
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return cut < 0 ? text : text.left(cut);
}
}  // namespace

// --- the window ----------------------------------------------------------------------------

TfrmSignature::TfrmSignature(TComponent* owner) : TForm(owner) {
    SetName(QStringLiteral("frmSignature"));
    SetCaption(QStringLiteral("Электронная подпись"));
    SetBorderStyle(fbsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(567, 233);

    ServerQuery1 = new TPgQuery(this);
    ServerQuery1->SetName(QStringLiteral("ServerQuery1"));
    TDM::InitSignaturesQuery(ServerQuery1);
    // Fills SignCheck and RecDiffers for each row as the list is read.
    ServerQuery1->OnCalcFields = [this](TDataSet* ds) { ServerQuery1CalcFields(ds); };
    ServerQuery2 = new TPgQuery(this);
    ServerQuery2->SetName(QStringLiteral("ServerQuery2"));
    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    // Keeps the revoke button in step with the current row.
    DataSource1->OnDataChange = [this](TDataSource*, TField* f) { DataSource1DataChange(f); };
    MemoryDataSet1 = new TMemoryDataSet(this);
    MemoryDataSet1->SetName(QStringLiteral("MemoryDataSet1"));
    DataSource2 = new TDataSource(this);
    DataSource2->SetName(QStringLiteral("DataSource2"));
    DataSource2->SetDataSet(MemoryDataSet1);
    SHA1 = new TSHA(this);
    SHA1->SetName(QStringLiteral("SHA1"));
    EllipticCurve1 = new TEllipticCurve(this);
    EllipticCurve1->SetName(QStringLiteral("EllipticCurve1"));
    EllipticCurve1->IOMode = TMode::Base64;

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetBounds(0, 192, 567, 41);
    Panel1->SetAlign(alBottom);
    Panel1->SetBevelOuter(bvNone);
    auto button = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(Panel1);
        b->SetCaption(caption);
        b->SetBounds(left, 8, width, 25);
        return b;
    };
    btnSignAdd = button("btnSignAdd", QStringLiteral("Подписать"), 8, 100);
    btnSignAdd->OnClick = [this](TComponent*) { btnSignAddClick(); };
    btnSignDelete = button("btnSignDelete", QStringLiteral("Отозвать"), 116, 100);
    btnSignDelete->OnClick = [this](TComponent*) { btnSignDeleteClick(); };
    btnSignCheck = button("btnSignCheck", QStringLiteral("Что подписано"), 224, 110);
    btnSignCheck->OnClick = [this](TComponent*) { btnSignCheckClick(); };
    Button1 = button("Button1", QStringLiteral("OK"), 479, 80);
    // Anchored to the right edge; the mrOk modal result closes the modal window.
    Button1->SetAnchors((1u << akRight) | (1u << akTop));
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);

    createGrid();
    // Connects both queries to DM->Server, and does nothing when there is no DM.
    FormCreate();
}

TfrmSignature::~TfrmSignature() {
    // The source is detached first, so no data-change call reaches a query during teardown.
    DataSource1->SetDataSet(nullptr);
    WipeString(currentContext_);
}

void TfrmSignature::FormCreate() {
    if (!DM) return;
    ServerQuery1->SetConnection(DM->Server);
    ServerQuery2->SetConnection(DM->Server);
}

void TfrmSignature::ShowSignatures(int RecID, int UserID) {
    // A negative user gets only an error, and no window.
    if (!OpenSignatures(RecID, UserID)) return;
    ShowModal();
    ServerQuery1->Close();
}

bool TfrmSignature::OpenSignatures(int RecID, int UserID) {
    if (UserID < 0) {
        error(QStringLiteral("ОШИБКА - Вы не зарегистрировались как пользователь ОИК"));
        return false;
    }
    recID_ = RecID;
    userID_ = UserID;
    // Built before the list opens, because ServerQuery1CalcFields compares each row's RECCONTEXT
    // with it.
    currentContext_ = BuildRecordContext();
    // Detached while the query is closed and its fields are rebuilt. The direct call after
    // reattaching sets the revoke button for the first row.
    DataSource1->SetDataSet(nullptr);
    ServerQuery1->Close();
    rebuildQuery1Fields();
    ServerQuery1->Open();
    DataSource1->SetDataSet(ServerQuery1);
    DataSource1DataChange(nullptr);
    return true;
}

void TfrmSignature::rebuildQuery1Fields() {
    TPgQuery* q = ServerQuery1;
    q->Fields().Clear();
    q->FieldDefs().Clear();
    // RecID is set before Update reads the column definitions, and fields are made from them. Two
    // 20-character calculated fields follow: SignCheck, which holds "OK" or "Ошибка", and
    // RecDiffers, which holds "OK" or "Изменена".
    q->ParamByName(QStringLiteral("RecID")).SetAsInteger(recID_);
    q->FieldDefs().Update();
    for (int i = 0; i < q->FieldDefs().Count(); ++i) q->FieldDefs()[i].CreateField(q, q);
    for (const char* name : {"SignCheck", "RecDiffers"}) {
        auto* f = new TStringField(q);
        f->SetSize(20);
        f->SetFieldKind(fkCalculated);
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(q);
    }
}

void TfrmSignature::reopenSignatures() {
    // Reruns the query with its existing field objects; only OpenSignatures rebuilds them.
    ServerQuery1->Close();
    ServerQuery1->ParamByName(QStringLiteral("RecID")).SetAsInteger(recID_);
    ServerQuery1->Open();
    DataSource1DataChange(nullptr);
}

// --- digests and the record copy -------------------------------------------------------

void TfrmSignature::HashFields(TDataSet* DataSet, const QString& FieldNames, uint8_t (&Digest)[20]) {
    // Every comma ends an item; only the first 20 items count.
    const QStringList items = FieldNames.split(u',');
    // Field values joined by commas. Empty or unknown names add no separator: with UID 7 and FIO
    // "A", both "UID,FIO" and "UID,,NOPE,FIO" hash the text "7,A".
    QString text;
    for (int i = 0; i < 20 && i < items.size(); ++i) {
        if (items[i].isEmpty()) continue;
        TField* f = DataSet->FindField(items[i]);
        if (!f) continue;
        if (!text.isEmpty()) text += u',';
        text += f->AsString();
    }
    // A local hasher, since this static method has no form and so no SHA1 member to use.
    TSHA sha;
    sha.Init();
    sha.UpdateString(text);
    sha.Final();
    sha.GetDigest(Digest);
    sha.Reset();
}

QByteArray TfrmSignature::HashFields(TDataSet* DataSet, const QString& FieldNames) {
    uint8_t digest[20];
    HashFields(DataSet, FieldNames, digest);
    // The same 20 digest bytes, as the array form fills them.
    return QByteArray(reinterpret_cast<const char*>(digest), 20);
}

QString TfrmSignature::BuildRecordContext() {
    TPgQuery* q = ServerQuery2;
    TDM::OpenRecordRow(q, recID_, CurMagTable);

    // A plain copy of the record: fields a shown signed copy left behind go.
    MemoryDataSet1->Close();
    MemoryDataSet1->Fields().Clear();
    MemoryDataSet1->FieldDefs().Clear();
    QBuffer raw;
    raw.open(QIODevice::ReadWrite);
    try {
        MemoryDataSet1->SetDataSet(q);
        MemoryDataSet1->Open();
        MemoryDataSet1->SaveToStream(&raw);
    } catch (...) {
        MemoryDataSet1->Close();
        MemoryDataSet1->SetDataSet(nullptr);
        q->Close();
        throw;
    }
    MemoryDataSet1->Close();
    MemoryDataSet1->SetDataSet(nullptr);
    q->Close();

    // SaveToStream leaves the position at the end, so the buffer is rewound before the compressor
    // reads it.
    raw.seek(0);
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    Tlzrw1 lz;
    lz.SetUseStream(true);
    lz.SetVisible(false);
    lz.SetInputStream(&raw);
    lz.SetOutputStream(&packed);
    lz.Compress();
    // Base64 output is ASCII, so the Latin-1 text keeps it exactly; UnpackRecordContext reverses
    // each step.
    return QString::fromLatin1(base64::encode(packed.data()));
}

void TfrmSignature::UnpackRecordContext(const QString& Context) {
    MemoryDataSet1->Close();
    MemoryDataSet1->SetDataSet(nullptr);
    MemoryDataSet1->SetFileName(QString());
    try {
        QBuffer packed;
        packed.setData(base64::decode(Context.toLatin1()));
        packed.open(QIODevice::ReadOnly);
        QBuffer raw;
        raw.open(QIODevice::ReadWrite);
        Tlzrw1 lz;
        lz.SetUseStream(true);
        lz.SetVisible(false);
        lz.SetInputStream(&packed);
        lz.SetOutputStream(&raw);
        lz.Decompress();
        // Rewound, so loading starts at the first decompressed byte.
        raw.seek(0);
        MemoryDataSet1->LoadFromStream(&raw);
    } catch (const std::exception& e) {
        MemoryDataSet1->Close();
        // A decode or load failure becomes one error that calls the copy damaged; exceptions not
        // derived from std::exception pass through unchanged.
        throw Exception(QStringLiteral("Подписанная копия записи повреждена: ") + ExceptionText(e));
    }
}

// --- the list --------------------------------------------------------------------------------

void TfrmSignature::ServerQuery1CalcFields(TDataSet* DataSet) {
    // The default holds whenever a field lookup, Verify or Valid fails; exceptions are swallowed,
    // so one bad row does not stop the list.
    QString check = QStringLiteral("Ошибка");
    try {
        EllipticCurve1->SetKeyPublic(DataSet->FieldByName(QStringLiteral("PUBLICKEY"))->AsString());
        EllipticCurve1->SetSignature(DataSet->FieldByName(QStringLiteral("SIGNATURE"))->AsString());
        // The digest is recomputed from the row's own field values, as HashFields gives it when
        // signing.
        EllipticCurve1->Verify(HashFields(DataSet, kDigestFields));
        if (EllipticCurve1->Valid()) check = QStringLiteral("OK");
    } catch (const std::exception&) {
    }
    DataSet->FieldByName(QStringLiteral("SignCheck"))->SetValue(check);
    // An exact text comparison: any difference from the copy built when the window opened shows
    // "Изменена".
    const bool same = DataSet->FieldByName(QStringLiteral("RECCONTEXT"))->AsString() == currentContext_;
    DataSet->FieldByName(QStringLiteral("RecDiffers"))->SetValue(same ? QStringLiteral("OK") : QStringLiteral("Изменена"));
}

void TfrmSignature::DataSource1DataChange(TField*) {
    TPgQuery* q = ServerQuery1;
    bool own = false;
    // A closed or empty list, a missing or null UID, or another user's row leaves revoking off.
    if (q->Active() && !q->IsEmpty()) {
        TField* uid = q->FindField(QStringLiteral("UID"));
        own = uid && !uid->IsNull() && uid->AsInteger() == userID_;
    }
    btnSignDelete->SetEnabled(own);
}

// --- signing ------------------------------------------------------------------------------------

void TfrmSignature::btnSignAddClick() {
    MessageBoxes::Show(QStringLiteral("Вставьте в считыватель брелок с Вашим секретным ключом и нажмите \"OK\""),
                       kCaptionWarning, MsgIcon::Information, MsgButtons::Ok);
    QString secret;
    {
        TKeyTokenInfo info;
        // The result is not checked: an empty subkey text afterwards is the one sign of failure.
        FindKeyToken(info, tmc::SecKeySubkeyID, tmc::SubkeyPassword());
        secret = info.SubkeyText();
    }  // the token record wipes its subkey data
    // Wipes the secret on every way out of this method, throws included.
    struct Wiper {
        QString& s;
        ~Wiper() { WipeString(s); }
    } wiper{secret};
    if (secret.isEmpty()) {
        error(QStringLiteral("Секретный ключ недоступен, подпись невозможна"));
        return;
    }
    // The key is checked before the comment dialog, so a wrong token is refused without asking for
    // text.
    if (!checkSecretKey(secret)) return;

    TfrmSignComment dlg(HasWidget() ? Window() : nullptr);
    // Cancel leaves without writing anything.
    if (dlg.exec() != QDialog::Accepted) return;
    try {
        // A false result from writeSignature has already shown its error; the list is reopened
        // below either way.
        writeSignature(dlg.CommentText(), secret);
    } catch (...) {
        // The list was read inside the rolled-back transaction and may show
        // a signature that was never stored.
        try {
            // If reopening fails too, the list is closed, so no row from the rolled-back
            // transaction stays shown.
            reopenSignatures();
        } catch (...) {
            ServerQuery1->Close();
        }
        throw;
    }
    reopenSignatures();
}

bool TfrmSignature::checkSecretKey(const QString& secret) {
    try {
        QStringList keys;
        // Every public key on record for the user, cut to its first line, must pair with the
        // secret: if one of two keys differs, signing is refused.
        for (const QString& key : DM->PublicKeys(userID_)) keys << firstLine(key);
        // Without a user row the signature could never be listed or checked,
        // so signing is refused like a missing public key.
        if (keys.isEmpty()) {
            error(QStringLiteral("Публичный ключ недоступен, подпись невозможна"));
            return false;
        }
        for (const QString& key : keys) {
            if (key.isEmpty()) {
                error(QStringLiteral("Публичный ключ недоступен, подпись невозможна"));
                return false;
            }
            // Each pass gives the component its own copy of the secret, which ClearKeys then
            // drops, and the caller's copy stays for the next key and for signing.
            EllipticCurve1->SetKeySecret(deepCopy(secret));
            EllipticCurve1->SetKeyPublic(key);
            EllipticCurve1->Sign(testDigest());
            EllipticCurve1->Verify(testDigest());
            const bool valid = EllipticCurve1->Valid();
            EllipticCurve1->ClearKeys();
            if (!valid) {
                error(QStringLiteral("Секретный ключ неверен, подпись невозможна"));
                return false;
            }
        }
    } catch (const std::exception&) {
        // Keys are cleared here too, because the throw skipped the ClearKeys call in the loop.
        EllipticCurve1->ClearKeys();
        error(QStringLiteral("Во время проверки секретного ключа произошла ошибка, подпись невозможна"));
        return false;
    }
    return true;
}

bool TfrmSignature::writeSignature(const QString& comment, QString& secret) {
    TPgConnection* server = ServerQuery2->Connection();
    // Both the new row and its signature are written inside tr; leaving without Commit discards
    // both.
    TPgTransaction tr(server);
    // The row is numbered like every HISTORY row, under the table lock held
    // to the commit below, so two writers never take one number.
    const int newIdx = DM->InsertSignatureHistory(recID_, userID_, comment, BuildRecordContext());
    // The digest is taken over the row as the server gives it back, exactly
    // as every verifier reads it.
    reopenSignatures();
    bool signedOk = false;
    // ServerQuery1 uses the same connection (see FormCreate), so the reopened list can find the
    // uncommitted row by its IDX.
    if (ServerQuery1->Locate(QStringLiteral("IDX"), newIdx)) {
        const QByteArray digest = HashFields(ServerQuery1, kDigestFields);
        EllipticCurve1->SetKeySecret(deepCopy(secret));
        EllipticCurve1->Sign(digest);
        // The caller's secret is wiped as soon as it has signed, before the signature is stored.
        WipeString(secret);
        const QString signature = EllipticCurve1->Signature();
        EllipticCurve1->ClearKeys();
        // An empty signature counts as not signed.
        if (!signature.isEmpty()) {
            DM->StoreSignature(newIdx, signature);
            signedOk = true;
        }
    }
    if (!signedOk) {
        ServerQuery1->Close();
        error(QStringLiteral("Подпись не записана: строка подписи не найдена или не подписана"));
        return false;  // the transaction is rolled back
    }
    tr.Commit();
    return true;
}

// --- revoking and the signed copy -------------------------------------------------------------

void TfrmSignature::btnSignDeleteClick() {
    TPgQuery* q = ServerQuery1;
    // Nothing to revoke on a closed or empty list.
    if (!q->Active() || q->IsEmpty()) return;
    TField* uid = q->FieldByName(QStringLiteral("UID"));
    // Checked again here, apart from the button state.
    if (uid->IsNull() || uid->AsInteger() != userID_) {
        error(QStringLiteral("Вы не можете отозвать чужую подпись"));
        return;
    }
    if (MessageBoxes::Confirm(QStringLiteral("Вы на самом деле хотите отозвать свою подпись?"))) {
        TField* idx = q->FieldByName(QStringLiteral("IDX"));
        // A null IDX skips revoking, but the list is still reopened.
        if (!idx->IsNull()) DM->RevokeSignature(idx->AsInteger(), userID_);
    }
    // Reopened whatever the answer, so the list shows the server's current rows.
    reopenSignatures();
}

void TfrmSignature::btnSignCheckClick() {
    TPgQuery* q = ServerQuery1;
    if (!q->Active() || q->IsEmpty()) return;
    const QString context = q->FieldByName(QStringLiteral("RECCONTEXT"))->AsString();
    // A row with no saved copy shows nothing.
    if (context.isEmpty()) return;
    try {
        MemoryDataSet1->Close();
        MemoryDataSet1->Fields().Clear();
        // The first unpack only reads FULLPATH. The text before its first backquote, plus that
        // backquote, names the root for lookup fields: "A`B`C" gives "A`". The second unpack loads
        // the copy into the fields DM has added.
        UnpackRecordContext(context);
        TField* path = MemoryDataSet1->FindField(QStringLiteral("FULLPATH"));
        const QString fullPath = path ? path->AsString() : QString();
        const QString root = fullPath.section(u'`', 0, 0) + u'`';
        MemoryDataSet1->Close();
        MemoryDataSet1->Fields().Clear();
        if (DM) {
            DM->AddFields(MemoryDataSet1);
            DM->AddLookUpFields(root, MemoryDataSet1);
        }
        UnpackRecordContext(context);
    } catch (const std::exception& e) {
        // On failure the copy is dropped, and the error text is shown instead of the record form.
        MemoryDataSet1->Close();
        MemoryDataSet1->Fields().Clear();
        error(ExceptionText(e));
        return;
    }
    // The copy is shown read-only.
    MemoryDataSet1->SetReadOnly(true);
    ShowRecordForm(MemoryDataSet1);
}

// --- the resolution dialog ------------------------------------------------------------------

TfrmSignComment::TfrmSignComment(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSignComment"));
    setWindowTitle(QStringLiteral("Резолюция"));
    resize(374, 277);
    cbTemplate = new QComboBox(this);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->addItems({QStringLiteral("-"), QStringLiteral("Разрешить"), QStringLiteral("Отказать")});
    // No item is chosen at first. With none chosen, currentText is empty, and CommentText starts
    // with a bare CR LF.
    cbTemplate->setCurrentIndex(-1);
    edtComment = new QPlainTextEdit(this);
    edtComment->setObjectName(QStringLiteral("edtComment"));
    edtComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtComment->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* top = new QVBoxLayout(this);
    top->addWidget(cbTemplate);
    top->addWidget(edtComment, 1);
    std::tie(Button1, Button2) = AddOkCancelRow(this, top, QStringLiteral("Отмена"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Only the word list is kept, no placement; a saved non-empty list
    // replaces the default words as the dialog is made.
    FormStorage1 = new TFormStorage(this, kSignCommentSettingsKey, QStringLiteral("TfrmSignComment"));
    // Only the word list is stored; the dialog's size and position are not.
    FormStorage1->StorePlacement = false;
    FormStorage1->AddProperty(
        QStringLiteral("cbTemplate.Items"),
        [this] {
            QStringList items;
            for (int i = 0; i < cbTemplate->count(); ++i) items << cbTemplate->itemText(i);
            return QVariant(items);
        },
        [this](const QVariant& v) {
            const QStringList items = v.toStringList();
            // An empty saved list leaves the default words in place.
            if (items.isEmpty()) return;
            cbTemplate->clear();
            cbTemplate->addItems(items);
            cbTemplate->setCurrentIndex(-1);
        });
    // Restoring here applies any saved word list before the dialog is shown.
    FormStorage1->RestoreFormPlacement();
}

QString TfrmSignComment::CommentText() const {
    // The memo's lines end in CR LF, as the data-entry program stores them.
    QString text = edtComment->toPlainText();
    // "a\nb" becomes "a\r\nb".
    text.replace(u'\n', QStringLiteral("\r\n"));
    // "-" adds no word; "Разрешить" with the text "ok" gives "Разрешить\r\nok".
    if (cbTemplate->currentIndex() == 0) return text;
    return cbTemplate->currentText() + QStringLiteral("\r\n") + text;
}

// --- start-up ------------------------------------------------------------------------------------

void RegisterSignatureWindow() {
    // The hooks let other code hash a row, or show the window for a record. Each call makes a
    // window on the stack and destroys it when the modal loop ends.
    HashFieldsHook = [](TDataSet* row, const QString& names) { return TfrmSignature::HashFields(row, names); };
    ShowSignaturesHook = [](int recId, int userId) {
        TfrmSignature window;
        window.ShowSignatures(recId, userId);
    };
}
