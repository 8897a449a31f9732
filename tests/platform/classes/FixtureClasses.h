/*
 * Declares a collection item and two control classes whose property tables span many property
 * kinds: integers, an enumeration, a set, strings, booleans, a float, a colour, a char, a
 * component reference, a nested font, a collection, a string list, an event name and binary data.
 * Streams can therefore be read into them and written back. Each JA_DEFINE_CLASS pairs a class
 * with its base and a builder lambda that lists its properties with their defaults.
 * RegisterFixtureClasses registers the two control classes; items come from the Items collection,
 * which is built with TFixtureItem's class. FixtureFile loads a stream from the test data folder.
 */
#pragma once
// The classes of fpc/makefixtures.pas, declared with our property tables, so
// the committed streams can be read and written again. Include in one test
// source per executable (it defines the class information).
#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Control.h"
#include "platform/classes/Graphics.h"
#include "platform/classes/Strings.h"

enum TFixtureKind { fkFirst, fkSecond, fkThird };
enum TFixtureOption { foAlpha, foBeta, foGamma, foDelta };

class TFixtureItem : public TCollectionItem {
    JA_CLASS(TFixtureItem)
public:
    explicit TFixtureItem(TCollection* c = nullptr) : TCollectionItem(c) {}
    QString Caption;
    // The default of 64 matches the value given to the builder below; keep the two equal.
    int Width = 64;
    bool Visible = true;
};

JA_DEFINE_CLASS(TFixtureItem, TCollectionItem, [](TClassBuilder<TFixtureItem>& b) {
    b.String("Caption", &TFixtureItem::Caption);
    b.Integer("Width", &TFixtureItem::Width, 64);
    b.Boolean("Visible", &TFixtureItem::Visible, &TFixtureItem::Visible, true);
})

class TFixture : public TControl {
    JA_CLASS(TFixture)
public:
    explicit TFixture(TComponent* owner = nullptr) : TControl(owner) { ++Alive; }
    ~TFixture() override { --Alive; }

    int Number = 0;
    int Count = 5;
    TFixtureKind Kind = fkFirst;
    // Bit n stands for option n, so the default of 1 means only foAlpha is set.
    unsigned Options = 1u << foAlpha;
    QString Caption, Hint;
    bool Enabled = true, Flag = false;
    long double Ratio = 0;
    TColor Color = clWindow;
    QChar Letter = u'A';
    TFont Font;
    // The collection is built with TFixtureItem's class, which Item() relies on when it casts.
    TCollection Items{TFixtureItem::StaticClass(), this};
    TStringList Lines;
    QByteArray Data;
    QString OnChange;

    TComponent* Buddy() const { return buddy_; }
    void SetBuddy(TComponent* c) {
        // The free notification moves from the old buddy to the new one. Notification then clears
        // buddy_ when that component is removed, so Buddy() does not keep returning it.
        if (buddy_) RemoveFreeNotification(buddy_);
        buddy_ = c;
        if (c) FreeNotification(c);
    }
    TFixtureItem* Item(int i) const { return static_cast<TFixtureItem*>(Items.Items(i)); }

    // Every constructor increments the counter and the destructor decrements it, so tests can
    // check how many fixtures exist, for example after reading a stream.
    static inline int Alive = 0;

protected:
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove && c == buddy_) buddy_ = nullptr;
        TControl::Notification(c, op);
    }

private:
    TComponent* buddy_ = nullptr;
};

JA_DEFINE_CLASS(TFixture, TControl, [](TClassBuilder<TFixture>& b) {
    b.Integer("Number", &TFixture::Number);
    b.Integer("Count", &TFixture::Count, 5);
    b.Enumeration("Kind", {"fkFirst", "fkSecond", "fkThird"}, &TFixture::Kind, &TFixture::Kind, fkFirst);
    // The names are listed in enumerator order, matching the bit positions used by Options.
    b.Set("Options", {"foAlpha", "foBeta", "foGamma", "foDelta"}, &TFixture::Options, &TFixture::Options, 1u << foAlpha);
    b.String("Caption", &TFixture::Caption);
    b.String("Hint", &TFixture::Hint);
    b.Boolean("Enabled", &TFixture::Enabled, &TFixture::Enabled, true);
    b.Boolean("Flag", &TFixture::Flag, &TFixture::Flag, false);
    b.Float("Ratio", &TFixture::Ratio, &TFixture::Ratio);
    b.IdentInteger("Color", ColorIdents(), &TFixture::Color, &TFixture::Color, clWindow);
    b.Char("Letter", &TFixture::Letter, &TFixture::Letter, u'A');
    b.Component("Buddy", &TFixture::Buddy, &TFixture::SetBuddy);
    b.Object("Font", TFont::StaticClass(), &TFixture::Font);
    b.Collection("Items", TCollection::StaticClass(), &TFixture::Items);
    b.Strings("Lines", TStringList::StaticClass(), &TFixture::Lines);
    b.Event("OnChange", &TFixture::OnChange, &TFixture::OnChange);
    b.Binary("Data", &TFixture::Data, &TFixture::Data);
})

class TFixtureRoot : public TFixture {
    JA_CLASS(TFixtureRoot)
public:
    explicit TFixtureRoot(TComponent* owner = nullptr) : TFixture(owner) {}
    int Extra = 0;
};

JA_DEFINE_CLASS(TFixtureRoot, TFixture, [](TClassBuilder<TFixtureRoot>& b) {
    b.Integer("Extra", &TFixtureRoot::Extra, 0);
})

inline void RegisterFixtureClasses() {
    RegisterClasses({&TFixture::StaticClass(), &TFixtureRoot::StaticClass()});
}

inline QByteArray FixtureFile(const QString& name) {
    QFile f(qEnvironmentVariable("JA_TEST_DATA") + QStringLiteral("/data/") + name);
    // Returns an empty array when the file can't be opened; the folder comes from JA_TEST_DATA.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}
