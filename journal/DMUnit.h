#pragma once
// The data module: the one PostgreSQL connection of the tool, the shared
// datasets, and every journal statement. One instance, the global DM, named
// "DM" so stored reports can reach "DM.GRQuery" and "DM.HistoryQ".
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "journal/MagCommon.h"
#include "platform/classes/Component.h"

class QTimer;
class TDataSet;
class TDataSource;
class TPgConnection;
class TPgQuery;
class TPgTable;
class TImageList;
class TdxTreeList;
class TdxTreeListNode;

class TDM : public TComponent {
public:
    explicit TDM(TComponent* owner = nullptr);
    ~TDM() override;
    QString ClassName() const override { return QStringLiteral("TDM"); }

    // Components, in declaration order.
    TDataSource* GRds;
    TDataSource* DSQ;
    TPgQuery* GRQuery;
    TPgQuery* Query;
    TDataSource* RefsDS;
    TPgTable* Refs;
    TPgQuery* ARef;
    TDataSource* ArefDS;
    TDataSource* DSQ1;
    TPgQuery* Query1;
    TPgQuery* MagQuery;
    TDataSource* UsersDS;
    TPgTable* ConformsTable;
    TPgQuery* UsersTable;
    QTimer* ConnCheckTimer;
    TPgQuery* HistoryQ;
    TDataSource* HistoryDS;
    // Journal badges, 32 x 32, in the order of the root journals that have one.
    TImageList* imgJSigns;
    // Copies of the badges' source pictures, refilled with the journal tree.
    QList<QImage> MagNodes;
    TPgConnection* Server;

    // --- numbering and look-ups -------------------------------------------
    // The column's maximum plus 1; 1 for an empty table or a maximum below 1.
    int MaxID(const QString& table, const QString& field);

    // --- schema ---------------------------------------------------------------
    bool TableExist(const QString& name);
    bool RefExist(const QString& table);
    bool UTExist(const QString& name);
    bool DBIsCorrect();
    void CreateUT(const QString& name);
    // "ALTER TABLE " + clause; with a path also drops that field's settings.
    // Both in one transaction.
    void AlterUT(const QString& clause, const QString& fieldName, const QString& path);
    void OpenTable(const QString& name);
    // Offers to drop a column table that no journal names any more. The
    // journals that used it (their root paths) tell which field settings go
    // with it.
    void UTclear(const QString& name, const QStringList& formerRoots = {});
    void DeleteUT(const QString& name, const QStringList& formerRoots = {});

    // --- journals ---------------------------------------------------------------
    void InsertMags(const QString& description, const QString& fullPath, const QString& fullDescription,
                    int level);
    void UpdateMags(const QString& fullPath, const QString& description, const QString& extTable);
    void CascadingDelete(const QString& fullPath, const QString& extTable);
    void UpdateFullDescription(TdxTreeList* tree, const QString& table);
    void DeleteConforms(const QString& fieldName);

    // --- reference books ---------------------------------------------------------------
    void OpenRefQuery();
    void AddReference(const QString& table, const QString& name);
    void DeleteReference(const QString& table);
    void UpdateConforms(const QString& table, const QString& name);
    // The reference dataset bound to field STATE of the journal's root.
    TDataSet* GetStateLookup(const QString& fullPath, QString& caption);

    // --- equipment -----------------------------------------------------------------------
    void AddEquipment(const QString& description, const QString& fullPath, const QString& fullDescription,
                      const QString& code);
    void UpdateEquipment(const QString& oldPath, const QString& newPath, const QString& fullDescription,
                         const QString& description, const QString& code);
    void DeleteEquipment(const QString& fullPath);

    // --- stored forms --------------------------------------------------------------------
    void OpenUFormQuery(const QString& fullPath, int rType);

    // --- connection ------------------------------------------------------------------------
    void ConnCheckTimerTimer();
    void ServerDisconnect() {}
    void DataModuleCreate();
    void ServerConnectionLost(TPgConnection* sender, TComponent* component, int cause, int& retryMode);

    // A query on Server owned by the caller, for one operation.
    std::unique_ptr<TPgQuery> NewQuery(const QString& sql = {});
    // Empty texts go to the server as NULL, as the data-entry program stores them.
    static QVariant NullIfEmpty(const QString& value);
};

extern TDM* DM;

// The type map and the schema creation.
void LoadSqlTokens();
void CreateDBTables(TPgConnection* connection);
// The CREATE TABLE statements of the ten system tables in creation order,
// with the type map applied (a blank before each standard name).
QStringList DBCreateScript(const QList<TSQLWords>& tokens);
// Appends the table's columns but RECID, comma-separated, to fields.
void GetTableFields(const QString& table, QString& fields);
// The probe's reconnect.
void ReconnectOnError();
// Set by the connection dialog: enables or disables the main window's
// connection-dependent commands (the schema creation enables them).
extern std::function<void(bool enable)> EnabledButtonsHook;
