#pragma once
// What the journal benchmarks share: a scratch database holding the system
// tables and the journal "Журнал" (J`), with its node in a tree.
#include <memory>

#include "bench/BenchApp.h"
#include "bench/BenchServer.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"

namespace bench {
// Connects the data module to the database and creates the system tables
// and the journal; with a column table, JT is the journal's.
inline void CreateJournal(TDM& dm, const QString& database, bool withColumnTable) {
    configure(*dm.Server, database);
    dm.Server->Connect();
    CreateDBTables(dm.Server);
    dm.ConformsTable->Open();
    dm.InsertMags(QStringLiteral("Журнал"), QStringLiteral("J`"), QStringLiteral("Журнал`"), 0);
    if (!withColumnTable) return;
    dm.CreateUT(QStringLiteral("JT"));
    dm.Server->ExecSQL(QStringLiteral("update mags set exttable = 'JT'"));
}

// The journal's node, as the journal tree would hold it.
inline TdxTreeListNode* JournalNode(TdxTreeList& tree, const QString& columnTable) {
    TdxTreeListNode* node = tree.Add();
    auto info = std::make_shared<TInfo>();
    info->FullPath = QStringLiteral("J`");
    info->ExtTable = columnTable;
    node->Data = info;
    return node;
}
}  // namespace bench
