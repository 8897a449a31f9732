/*
 * Implements an ordered list of text lines, each optionally paired with an untyped object pointer,
 * plus a sortable subclass. Every mutation goes through Changed, which either fires OnChange at
 * once or defers it until the outermost EndUpdate. Batch operations such as SetText,
 * SetDelimitedText, AddStrings and Assign wrap their work in BeginUpdate/EndUpdate so listeners
 * see one change. The list is also registered with the stream class builder, storing its lines as
 * a list of strings. TStringList keeps its lines ordered by a case rule when sorted, uses binary
 * search to find them, and applies a duplicates policy.
 */
#include "platform/classes/Strings.h"

#include <algorithm>

namespace {
std::optional<TStreamValue> writeStrings(const TStrings& s) {
    // An empty list yields no value at all, rather than an empty vaList.
    if (s.Count() == 0) return std::nullopt;
    TStreamValue v;
    v.type = TValueType::vaList;
    for (int i = 0; i < s.Count(); ++i) v.list.push_back(TStreamValue::String(s[i]));
    return v;
}

void readStrings(TStrings& s, const TStreamValue& v) {
    if (v.type != TValueType::vaList) throw EReadError(QStringLiteral("Invalid property value"));
    s.BeginUpdate();
    s.Clear();
    for (const TStreamValue& line : v.list) {
        if (!line.isString()) {
            // The update count is balanced before throwing. Lines read before the bad entry stay
            // in the list.
            s.EndUpdate();
            throw EReadError(QStringLiteral("Invalid property value"));
        }
        s.Add(line.toText());
    }
    s.EndUpdate();
}
}  // namespace

JA_DEFINE_CLASS(TStrings, TPersistent, [](TClassBuilder<TStrings>& b) {
    b.Defined("Strings", writeStrings, readStrings);
})
JA_DEFINE_CLASS(TStringList, TStrings, nullptr)

void TStrings::checkIndex(int index, bool allowEnd) const {
    // allowEnd permits index == Count, the insertion point just past the last line. With 3 lines,
    // Insert(3) is accepted but Strings(3) throws.
    if (index < 0 || index > Count() || (index == Count() && !allowEnd))
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TStrings::Strings(int index) const {
    checkIndex(index);
    return items_[index].text;
}

void TStrings::Put(int index, const QString& s) {
    checkIndex(index);
    items_[index].text = s;
    Changed();
}

void* TStrings::Objects(int index) const {
    checkIndex(index);
    return items_[index].object;
}

void TStrings::PutObject(int index, void* object) {
    checkIndex(index);
    items_[index].object = object;
    Changed();
}

int TStrings::Add(const QString& s) {
    Insert(Count(), s);
    return Count() - 1;
}

int TStrings::AddObject(const QString& s, void* object) {
    const int i = Add(s);
    // The object is attached at whichever index Add reported, which in a sorted list need not be
    // the last.
    if (i >= 0 && i < Count()) items_[i].object = object;
    return i;
}

void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    for (const Item& it : other.items_) AddObject(it.text, it.object);
    EndUpdate();
}

void TStrings::AddStrings(const QStringList& lines) {
    BeginUpdate();
    for (const QString& s : lines) Add(s);
    EndUpdate();
}

void TStrings::Insert(int index, const QString& s) {
    checkIndex(index, true);
    // A new line starts with a null object, and InsertObject fills it in afterwards.
    items_.insert(index, Item{s, nullptr});
    Changed();
}

void TStrings::InsertObject(int index, const QString& s, void* object) {
    Insert(index, s);
    items_[index].object = object;
}

void TStrings::Delete(int index) {
    checkIndex(index);
    items_.removeAt(index);
    Changed();
}

void TStrings::Clear() {
    // Clearing an empty list returns early, so no change is signalled.
    if (items_.isEmpty()) return;
    items_.clear();
    Changed();
}

void TStrings::Exchange(int a, int b) {
    checkIndex(a);
    checkIndex(b);
    items_.swapItemsAt(a, b);
    Changed();
}

void TStrings::Move(int from, int to) {
    // Moving a line onto itself returns before validation, so even an out-of-range equal pair does
    // not throw.
    if (from == to) return;
    checkIndex(from);
    checkIndex(to);
    items_.move(from, to);
    Changed();
}

bool TStrings::SameText(const QString& a, const QString& b) const {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int TStrings::IndexOf(const QString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[i].text, s)) return i;
    return -1;
}

int TStrings::IndexOfObject(void* object) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[i].object == object) return i;
    return -1;
}

QString TStrings::Names(int index) const {
    const QString s = Strings(index);
    // Only the first '=' splits. "a=b=c" has the name "a" and the value "b=c", and a line with no
    // '=' has an empty name.
    const qsizetype eq = s.indexOf(u'=');
    return eq < 0 ? QString() : s.left(eq);
}

int TStrings::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const QString& s = items_[i].text;
        const qsizetype eq = s.indexOf(u'=');
        if (eq >= 0 && s.left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TStrings::Values(const QString& name) const {
    const int i = IndexOfName(name);
    // The value starts after the name and its '='. Values("Size") on the line "size=10" gives
    // "10".
    return i < 0 ? QString() : items_[i].text.mid(name.size() + 1);
}

QString TStrings::ValueFromIndex(int index) const {
    const QString s = Strings(index);
    return s.mid(Names(index).size() + 1);
}

void TStrings::SetValue(const QString& name, const QString& value) {
    int i = IndexOfName(name);
    // An empty value removes the entry instead of storing "name=".
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0) {
        Add(name + u'=' + value);
        return;
    }
    // The whole line is replaced, so the name takes the spelling passed here.
    Put(i, name + u'=' + value);
}

QString TStrings::Text() const {
    QString out;
    // Every line, the last included, ends with CR LF. An empty list gives an empty string.
    for (const Item& it : items_) out += it.text + QStringLiteral("\r\n");
    return out;
}

void TStrings::SetText(const QString& text) {
    BeginUpdate();
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        Add(text.mid(start, end - start));
        // A line may end with CR, LF or CR LF. A final terminator adds no empty line, and
        // "a\r\n\r\nb" gives "a", "", "b".
        if (end < n && text[end] == u'\r') ++end;
        if (end < n && text[end] == u'\n') ++end;
        start = end;
    }
    EndUpdate();
}

QString TStrings::DelimitedText() const {
    // A single empty line is written as two quote characters. Otherwise it would produce empty
    // text, which reads back as no lines.
    if (Count() == 1 && items_[0].text.isEmpty()) return QString(QuoteChar) + QuoteChar;
    QStringList parts;
    for (const Item& it : items_) {
        QString s = it.text;
        const bool quote = std::any_of(s.begin(), s.end(), [&](QChar c) {
            return c.unicode() <= u' ' || c == QuoteChar || c == Delimiter;
        });
        // An entry holding a control character, space, quote or delimiter is enclosed in quotes,
        // with each inner quote doubled. With ',' and '"', the entry a b becomes "a b".
        if (quote) s = QuoteChar + QString(s).replace(QuoteChar, QString(2, QuoteChar)) + QuoteChar;
        parts << s;
    }
    return parts.join(Delimiter);
}

void TStrings::SetDelimitedText(const QString& text) {
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    // Characters 1 to 32 count as blank. NUL does not, so it ends no token.
    auto blank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= u' '; };
    while (blank(p)) ++p;
    while (p < n) {
        QString s;
        if (text[p] == QuoteChar) {
            ++p;
            while (p < n) {
                if (text[p] == QuoteChar) {
                    // Inside quotes a doubled quote stands for one quote character, and a single
                    // quote closes the entry.
                    if (p + 1 < n && text[p + 1] == QuoteChar) {
                        s += QuoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > u' ' && text[p] != Delimiter) ++p;
            s = text.mid(start, p - start);
        }
        Add(s);
        while (blank(p)) ++p;
        if (p < n && text[p] == Delimiter) {
            // An empty final entry is added only when the delimiter is the very last character.
            // "a,b," gives "a", "b", "", but "a, " does not add one.
            if (p + 1 >= n) Add(QString());
            do ++p;
            while (blank(p));
        }
    }
    EndUpdate();
}

QString TStrings::CommaText() const {
    TStrings copy;
    // The lines are formatted by a fresh list, so that list's default Delimiter and QuoteChar
    // apply, not this one's settings.
    copy.items_ = items_;
    return copy.DelimitedText();
}

void TStrings::SetCommaText(const QString& text) {
    // The current delimiter and quote character are saved so they can be restored after parsing
    // with ',' and '"'.
    const QChar d = Delimiter, q = QuoteChar;
    Delimiter = u',';
    QuoteChar = u'"';
    SetDelimitedText(text);
    Delimiter = d;
    QuoteChar = q;
}

QStringList TStrings::ToStringList() const {
    QStringList out;
    for (const Item& it : items_) out << it.text;
    return out;
}

bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    // Only the texts are compared, case-sensitively. Attached objects are ignored.
    for (int i = 0; i < Count(); ++i)
        if (items_[i].text != other.items_[i].text) return false;
    return true;
}

void TStrings::BeginUpdate() { ++updateCount_; }

void TStrings::EndUpdate() {
    // Extra EndUpdate calls are ignored. Only the outermost one fires a deferred change, and it
    // fires once however many edits were made.
    if (updateCount_ > 0 && --updateCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        if (OnChange) OnChange(this);
    }
}

void TStrings::Changed() {
    if (updateCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}

void TStrings::Assign(const TPersistent* source) {
    if (auto* src = dynamic_cast<const TStrings*>(source)) {
        // Assigning a list to itself would clear the source first, so it returns early.
        if (src == this) return;
        BeginUpdate();
        Clear();
        for (const Item& it : src->items_) AddObject(it.text, it.object);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TStrings::AssignTo(TPersistent* dest) const { TPersistent::AssignTo(dest); }

// --- TStringList ------------------------------------------------------------------

int TStringList::compare(const QString& a, const QString& b) const {
    // Sorting, Find and SameText all go through this comparison, so changing the case rule changes
    // all three.
    return a.compare(b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool TStringList::SameText(const QString& a, const QString& b) const { return compare(a, b) == 0; }

void TStringList::SetSorted(bool sorted) {
    // Switching sorting on sorts once. Switching it off only clears the flag and keeps the current
    // order.
    if (sorted && !sorted_) {
        sorted_ = true;
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool on) {
    caseSensitive_ = on;
    if (sorted_) Sort();
}

void TStringList::Sort() {
    // A stable sort keeps equal lines in their previous relative order. Changed fires even when
    // nothing moved.
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const Item& a, const Item& b) { return compare(a.text, b.text) < 0; });
    Changed();
}

bool TStringList::Find(const QString& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(items_[mid].text, s);
        if (c < 0) lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With dupAccept the search keeps narrowing left, so index ends on the first equal
                // line. Otherwise it stops at the first match it hits.
                if (Duplicates != TDuplicates::dupAccept) lo = mid;
            }
        }
    }
    // When nothing matches, lo is the insertion point. For example, Find("d") in ["a","c","e"]
    // ends with index 2 and false.
    index = lo;
    return found;
}

int TStringList::Add(const QString& s) {
    if (!sorted_) return TStrings::Add(s);
    int index = 0;
    if (Find(s, index)) {
        // dupIgnore returns the existing line's index without inserting. Any other policy except
        // dupError inserts at the index Find gave.
        if (Duplicates == TDuplicates::dupIgnore) return index;
        if (Duplicates == TDuplicates::dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    items_.insert(index, Item{s, nullptr});
    Changed();
    return index;
}

void TStringList::Insert(int index, const QString& s) {
    // Inserting or replacing at a chosen index could break the sorted order, so both are refused
    // while sorted.
    if (sorted_) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    TStrings::Insert(index, s);
}

void TStringList::Put(int index, const QString& s) {
    if (sorted_) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    TStrings::Put(index, s);
}

int TStringList::IndexOf(const QString& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index = 0;
    // A sorted list is searched by binary search under the list's case rule, and a missing line
    // gives -1.
    return Find(s, index) ? index : -1;
}
