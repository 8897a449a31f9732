// The registry of named data sets: a module's data sets under
// "Module.Name", stand-ins added over them and over each other, and what
// shows again when a stand-in ends or its data set is destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/Component.h"
#include "platform/report/data/DataSetRegistry.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/QtPrint.h"

namespace {

std::unique_ptr<MemoryTestDataSet> dataSet(const QString& name = QString(), TComponent* owner = nullptr) {
    auto ds = std::make_unique<MemoryTestDataSet>(std::vector<MemoryTestDataSet::Column>{}, owner);
    if (!name.isEmpty()) ds->SetName(name);
    return ds;
}

class DataSetRegistry : public ::testing::Test {
protected:
    DataSetRegistry() {
        module.SetName(QStringLiteral("DM"));
        grQuery = dataSet(QStringLiteral("GRQuery"), &module).release();
    }
    TfrDataSetRegistry registry;
    TComponent module;
    MemoryTestDataSet* grQuery = nullptr;   // owned by the module
};

}  // namespace

// Two report scopes open one inside the other (a report started while
// another one's journal data is up): the inner one's end must give the
// outer one back, not the module's, and the outer one's end the module's.
TEST_F(DataSetRegistry, NestedStandInsEndInOrderAndTheOuterOneShowsAgain) {
    registry.AddModule(&module);
    auto outer = dataSet();
    auto inner = dataSet();

    registry.Add(QStringLiteral("DM.GRQuery"), outer.get());
    EXPECT_EQ(registry.Find(QStringLiteral("dm.grquery")), outer.get());
    registry.Add(QStringLiteral("DM.GRQuery"), inner.get());
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), inner.get());
    EXPECT_EQ(registry.NameOf(inner.get()), QStringLiteral("DM.GRQuery"));
    EXPECT_EQ(registry.Names(), QStringList{QStringLiteral("DM.GRQuery")});

    registry.Remove(QStringLiteral("DM.GRQuery"));
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), outer.get());
    EXPECT_EQ(registry.NameOf(inner.get()), QString());

    registry.Remove(QStringLiteral("DM.GRQuery"));
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), grQuery);

    registry.Remove(QStringLiteral("DM.GRQuery"));   // nothing left to end
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), grQuery);
}

// Without a module behind the name the name is listed once however many
// stand-ins it has, and goes when the last one ends.
TEST_F(DataSetRegistry, NameWithoutModuleIsListedOnceAndLeavesWithItsLastStandIn) {
    auto first = dataSet();
    auto second = dataSet();
    auto other = dataSet();
    registry.Add(QStringLiteral("T.Rows"), first.get());
    registry.Add(QStringLiteral("T.Other"), other.get());
    registry.Add(QStringLiteral("t.rows"), second.get());
    EXPECT_EQ(registry.Names(), (QStringList{QStringLiteral("T.Rows"), QStringLiteral("T.Other")}));
    EXPECT_EQ(registry.Find(QStringLiteral("T.Rows")), second.get());

    registry.Remove(QStringLiteral("T.ROWS"));
    EXPECT_EQ(registry.Find(QStringLiteral("T.Rows")), first.get());
    registry.Remove(QStringLiteral("T.Rows"));
    EXPECT_EQ(registry.Find(QStringLiteral("T.Rows")), nullptr);
    EXPECT_EQ(registry.Names(), QStringList{QStringLiteral("T.Other")});
    registry.Remove(QStringLiteral("T.Other"));
}

// A stand-in destroyed while registered leaves by itself, whichever place
// it holds; the others keep theirs. Adding a null data set adds nothing.
TEST_F(DataSetRegistry, DestroyedStandInLeavesAndTheOthersKeepTheirOrder) {
    registry.AddModule(&module);
    auto outer = dataSet();
    auto middle = dataSet();
    auto inner = dataSet();
    registry.Add(QStringLiteral("DM.GRQuery"), outer.get());
    registry.Add(QStringLiteral("DM.GRQuery"), middle.get());
    registry.Add(QStringLiteral("DM.GRQuery"), inner.get());
    registry.Add(QStringLiteral("DM.GRQuery"), nullptr);
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), inner.get());

    inner.reset();
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), middle.get());
    outer.reset();
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), middle.get());
    registry.Remove(QStringLiteral("DM.GRQuery"));
    EXPECT_EQ(registry.Find(QStringLiteral("DM.GRQuery")), grQuery);
}

// One data set standing in twice stays watched until its last entry ends:
// its destruction then still takes it out of the registry.
TEST_F(DataSetRegistry, DataSetAddedTwiceIsForgottenOnlyWithItsLastEntry) {
    auto ds = dataSet();
    registry.Add(QStringLiteral("T.A"), ds.get());
    registry.Add(QStringLiteral("T.B"), ds.get());
    registry.Remove(QStringLiteral("T.A"));
    EXPECT_EQ(registry.Find(QStringLiteral("T.B")), ds.get());
    ds.reset();
    EXPECT_EQ(registry.Find(QStringLiteral("T.B")), nullptr);
    EXPECT_TRUE(registry.Names().isEmpty());
}
