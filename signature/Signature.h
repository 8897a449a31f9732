#pragma once
// The signature window: the electronic signatures of one journal record
// (HISTORY rows of kind 100), signing with the secret key of the user's key
// token, revoking one's own signature, and the record as it was signed. The
// resolution dialog asks for the resolution word and comment of a signature.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>

#include "platform/ui/Forms.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TButton;
class TDataSet;
class TDataSource;
class TEllipticCurve;
class TField;
class TFormStorage;
class TMemoryDataSet;
class TPanel;
class TPgQuery;
class TSHA;
class TdxDBGrid;
class TdxDBGridColumn;

class TfrmSignature : public TForm {
public:
    explicit TfrmSignature(TComponent* owner = nullptr);
    ~TfrmSignature() override;

    TdxDBGrid* dxDBGrid1;
    TdxDBGridColumn* dxDBGrid1Column1;  // "Дата/Время"
    TdxDBGridColumn* dxDBGrid1Column2;  // "ФИО"
    TdxDBGridColumn* dxDBGrid1Column4;  // "Проверка"
    TdxDBGridColumn* dxDBGrid1Column5;  // "Запись"
    TPanel* Panel1;
    TButton* btnSignAdd;
    TButton* btnSignDelete;
    TButton* btnSignCheck;
    TButton* Button1;
    TPgQuery* ServerQuery1;
    TPgQuery* ServerQuery2;
    TDataSource* DataSource1;
    TMemoryDataSet* MemoryDataSet1;
    TDataSource* DataSource2;
    TSHA* SHA1;
    TEllipticCurve* EllipticCurve1;

    // Shows the window modally for the record; a negative user number is
    // refused with a message and nothing is shown.
    void ShowSignatures(int RecID, int UserID);
    // What ShowSignatures does before showing: false after the refusal.
    bool OpenSignatures(int RecID, int UserID);

    // The SHA-1 digest of the texts of the named fields (comma list, at most
    // 20 items; unknown and empty names skipped) joined by commas.
    static void HashFields(TDataSet* DataSet, const QString& FieldNames, uint8_t (&Digest)[20]);
    static QByteArray HashFields(TDataSet* DataSet, const QString& FieldNames);

    // The RECCONTEXT text of record RecID as it is in the database now.
    QString BuildRecordContext();
    // Decodes, decompresses and loads a RECCONTEXT text into MemoryDataSet1;
    // damaged text fails with a clear error and leaves the dataset closed.
    void UnpackRecordContext(const QString& Context);

    void FormCreate();
    void btnSignAddClick();
    void btnSignDeleteClick();
    void btnSignCheckClick();
    void ServerQuery1CalcFields(TDataSet* DataSet);
    void DataSource1DataChange(TField* Field);

    int RecID() const { return recID_; }
    int UserID() const { return userID_; }
    const QString& CurrentContext() const { return currentContext_; }

private:
    // The secret key matches the user's public key; messages on refusal.
    bool checkSecretKey(const QString& secret);
    // The new signature row, its digest and SIGNATURE in one transaction.
    bool writeSignature(const QString& comment, QString& secret);
    void reopenSignatures();
    void rebuildQuery1Fields();
    void createGrid();

    int recID_ = 0;
    int userID_ = -1;
    QString currentContext_;
};

class TfrmSignComment : public QDialog {
public:
    explicit TfrmSignComment(QWidget* parent = nullptr);

    QComboBox* cbTemplate;
    QPlainTextEdit* edtComment;
    QPushButton* Button1;  // "OK"
    QPushButton* Button2;  // "Отмена"
    TFormStorage* FormStorage1;

    // The COMMENT of a signature: the chosen word, CR LF and the comment,
    // or the comment alone when the first item ("-") is chosen.
    QString CommentText() const;
};

// The key of the settings that keep the resolution words.
inline const QString kSignCommentSettingsKey = QStringLiteral("Software\\Tavrune\\Dorvanel");

// Installs the signature window into the record window's sign button and
// its digest into the history query's signature check.
void RegisterSignatureWindow();
