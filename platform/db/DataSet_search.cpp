// TDataSet: calculated and lookup fields, filtering, Locate and Lookup.
#include <QDateTime>

#include "platform/db/DataSet.h"
#include "platform/db/FieldValue.h"

// --- calculated and lookup fields ----------------------------------------------

void TDataSet::CalculateFields() {
    // Only an open dataset that is positioned on a record has values to compute. The record-change
    // event afterwards lets attached sources redraw.
    if (!Active() || !hasRecord_) return;
    CalculateFields(active_);
    DataEvent(deRecordChange);
}

// Fills the calculated and lookup fields of one buffer, which need not be the active record.
// Calculated slots are reset to null so OnCalcFields starts from empty values. Each lookup slot
// gets the value the lookup dataset returns for this buffer's key fields, converted to the lookup
// field's type.
void TDataSet::CalculateFields(TRecordBuffer& buffer) {
    // Scanning first lets a dataset with no calculated or lookup field skip both the state switch
    // and OnCalcFields.
    bool any = false;
    for (TField* f : fields_)
        if (f->fieldKind_ == fkCalculated || f->fieldKind_ == fkLookup) { any = true; break; }
    if (!any) return;
    TDataSetState keepState = state_;
    TRecordBuffer* keepCurrent = current_;
    // The destructor restores the state and the current buffer even when a lookup or OnCalcFields
    // throws, so the dataset never stays in dsCalcFields.
    struct Restore {
        TDataSet* ds; TDataSetState s; TRecordBuffer* c;
        ~Restore() { ds->state_ = s; ds->current_ = c; }
    } restore{this, keepState, keepCurrent};
    state_ = dsCalcFields;
    current_ = &buffer;
    // Grows the value vector so every field index can be written; a buffer filled before more
    // fields were added may be shorter.
    if (buffer.values.size() < fields_.Count()) buffer.values.resize(fields_.Count());
    for (TField* f : fields_) {
        if (f->fieldKind_ == fkCalculated) buffer.values[f->index_] = QVariant();
        if (f->fieldKind_ != fkLookup) continue;
        QVariant result;
        // A lookup field with no lookup dataset, or one whose lookup dataset is this same dataset,
        // stays null.
        if (f->LookupDataSet() && f->LookupDataSet() != this) {
            QList<TField*> keys = GetFieldList(f->KeyFields);
            QVariant key;
            bool anyNull = false;
            // One key field passes its value as it is; several pass a QVariantList in key order.
            // For example, two keys holding 7 and null give [7, null] with anyNull set, so no
            // search is made.
            if (keys.size() == 1) {
                key = buffer.values.value(keys.first()->index_);
                anyNull = key.isNull();
            } else {
                QVariantList kl;
                for (TField* k : keys) {
                    kl.append(buffer.values.value(k->index_));
                    anyNull = anyNull || kl.last().isNull();
                }
                key = kl;
            }
            if (!anyNull && !keys.isEmpty()) result = f->LookupValue(key);
            if (!result.isNull()) result = f->ConvertValue(result);
        }
        buffer.values[f->index_] = result;
    }
    if (OnCalcFields) OnCalcFields(this);
}

// --- filtering -----------------------------------------------------------------------

struct TDataSet::FilterExpr {
    // And and Or use both a and b, Not uses only a, and Compare uses field, op, literal and
    // isString.
    enum Kind { And, Or, Not, Compare };
    Kind kind = Compare;
    std::unique_ptr<FilterExpr> a, b;
    QString field;
    QString op;          // = <> < > <= >=
    QVariant literal;    // null: NULL
    // Set for a quoted literal; it selects a text or date comparison in filterMatches instead of a
    // numeric one.
    bool isString = false;
};

namespace {
// Recursive-descent parser: orExpr calls andExpr, which calls unary, which calls comparison. NOT
// therefore binds tightest, then AND, then OR, so "a=1 or b=2 and c=3" parses as a=1 or (b=2 and
// c=3). pos is the read position and only moves forward.
struct FilterParser {
    QString text;
    int pos = 0;

    // Every syntax error stops parsing by throwing EDatabaseError.
    [[noreturn]] void error(const QString& what) const {
        throw EDatabaseError(QStringLiteral("Filter expression incorrectly formatted: %1").arg(what));
    }
    void skip() { while (pos < text.size() && text[pos].isSpace()) ++pos; }
    // Matches without regard to case and requires a word boundary, so in "order" the "or" is
    // rejected because a letter follows it.
    bool keyword(const char* word) {
        skip();
        QString w = QString::fromLatin1(word);
        if (text.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        int end = pos + int(w.size());
        if (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_')) return false;
        pos = end;
        return true;
    }
    bool accept(QChar c) {
        skip();
        if (pos < text.size() && text[pos] == c) { ++pos; return true; }
        return false;
    }
    using Node = std::unique_ptr<TDataSet::FilterExpr>;
    // Left-associative: "a or b or c" builds Or(Or(a,b),c).
    Node orExpr() {
        Node left = andExpr();
        while (keyword("or")) {
            auto n = std::make_unique<TDataSet::FilterExpr>();
            n->kind = TDataSet::FilterExpr::Or;
            n->a = std::move(left);
            n->b = andExpr();
            left = std::move(n);
        }
        return left;
    }
    Node andExpr() {
        Node left = unary();
        while (keyword("and")) {
            auto n = std::make_unique<TDataSet::FilterExpr>();
            n->kind = TDataSet::FilterExpr::And;
            n->a = std::move(left);
            n->b = unary();
            left = std::move(n);
        }
        return left;
    }
    Node unary() {
        if (keyword("not")) {
            auto n = std::make_unique<TDataSet::FilterExpr>();
            n->kind = TDataSet::FilterExpr::Not;
            n->a = unary();
            return n;
        }
        // A parenthesised group restarts at the lowest precedence, and a missing ")" is an error.
        if (accept(u'(')) {
            Node n = orExpr();
            if (!accept(u')')) error(QStringLiteral("missing )"));
            return n;
        }
        return comparison();
    }
    QString identifier() {
        skip();
        // A name in [brackets] or "double quotes" may hold any character except its closing one. A
        // bare name takes letters, digits, underscores and dots.
        if (pos < text.size() && (text[pos] == u'[' || text[pos] == u'"')) {
            QChar close = text[pos] == u'[' ? u']' : u'"';
            int end = int(text.indexOf(close, pos + 1));
            if (end < 0) error(QStringLiteral("unterminated name"));
            QString name = text.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            return name;
        }
        int start = pos;
        while (pos < text.size() && (text[pos].isLetterOrNumber() || text[pos] == u'_' || text[pos] == u'.')) ++pos;
        if (pos == start) error(QStringLiteral("field name expected"));
        return text.mid(start, pos - start);
    }
    Node comparison() {
        auto n = std::make_unique<TDataSet::FilterExpr>();
        n->field = identifier();
        skip();
        // "x IS NULL" becomes op "=" with a null literal, and "x IS NOT NULL" becomes op "<>".
        if (keyword("is")) {
            bool negate = keyword("not");
            if (!keyword("null")) error(QStringLiteral("NULL expected"));
            n->op = negate ? QStringLiteral("<>") : QStringLiteral("=");
            return n;
        }
        // Two-character operators are tried before their one-character prefixes, so "<=" is not
        // read as "<". "!=" is stored as "<>".
        static const char* const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            QString o = QString::fromLatin1(op);
            if (text.mid(pos, o.size()) == o) {
                pos += int(o.size());
                n->op = o == u"!=" ? QStringLiteral("<>") : o;
                break;
            }
        }
        if (n->op.isEmpty()) error(QStringLiteral("operator expected after %1").arg(n->field));
        skip();
        // A doubled quote inside a string stands for one quote: 'it''s' yields it's.
        if (pos < text.size() && text[pos] == u'\'') {
            QString value;
            ++pos;
            for (;;) {
                if (pos >= text.size()) error(QStringLiteral("unterminated string"));
                if (text[pos] == u'\'') {
                    if (pos + 1 < text.size() && text[pos + 1] == u'\'') { value += u'\''; pos += 2; continue; }
                    ++pos;
                    break;
                }
                value += text[pos++];
            }
            n->literal = value;
            n->isString = true;
        } else if (keyword("null")) {
            n->literal = QVariant();
        } else {
            int start = pos;
            if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) ++pos;
            while (pos < text.size() && (text[pos].isDigit() || text[pos] == u'.')) ++pos;
            bool ok = false;
            double d = text.mid(start, pos - start).toDouble(&ok);
            if (!ok) error(QStringLiteral("value expected after %1").arg(n->field));
            n->literal = d;
        }
        return n;
    }
};

// Maps a three-way comparison result (negative, zero or positive) onto the operator, returning 0
// or 1. Any operator not matched earlier is treated as ">=".
int compareOrder(int c, const QString& op) {
    if (op == u"=") return c == 0;
    if (op == u"<>") return c != 0;
    if (op == u"<") return c < 0;
    if (op == u">") return c > 0;
    if (op == u"<=") return c <= 0;
    return c >= 0;
}
}  // namespace

// The tree is cleared first, so blank text leaves no expression. Text left over after a complete
// expression is reported with its 1-based position.
void TDataSet::parseFilter() {
    filterExpr_.reset();
    if (filterText_.trimmed().isEmpty()) return;
    FilterParser p{filterText_};
    auto root = p.orExpr();
    p.skip();
    if (p.pos < p.text.size()) p.error(QStringLiteral("unexpected text at %1").arg(p.pos + 1));
    filterExpr_ = std::shared_ptr<FilterExpr>(std::move(root));
}

// On a parse error the old text is restored and parsed again, so filterText_ and filterExpr_ stay
// in step; the error is then rethrown.
void TDataSet::SetFilter(const QString& text) {
    if (text == filterText_) return;
    QString keep = filterText_;
    filterText_ = text;
    try {
        parseFilter();
    } catch (...) {
        filterText_ = keep;
        parseFilter();
        throw;
    }
    // An active, filtered dataset moves to its first record under the new filter.
    if (Active() && filtered_) First();
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) return;
    // The browse-mode check runs before the flag changes, while the old setting still applies.
    if (Active()) CheckBrowseMode();
    filtered_ = filtered;
    if (Active()) First();
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    if (options == filterOptions_) return;
    filterOptions_ = options;
    if (Active() && filtered_) First();
}

// Evaluates the parsed tree against one buffer. And and Or stop early: when the left side of an
// And is false, the right side is not evaluated.
bool TDataSet::filterMatches(TRecordBuffer& buffer) const {
    std::function<bool(const FilterExpr&)> eval = [&](const FilterExpr& e) -> bool {
        switch (e.kind) {
        case FilterExpr::And: return eval(*e.a) && eval(*e.b);
        case FilterExpr::Or: return eval(*e.a) || eval(*e.b);
        case FilterExpr::Not: return !eval(*e.a);
        case FilterExpr::Compare: break;
        }
        // FieldByName throws for an unknown name, so a misspelt field in a filter is reported when
        // records are tested, not when the filter is parsed.
        TField* f = fields_.FieldByName(e.field);
        QVariant v = buffer.values.value(f->index_);
        // "= NULL" or "IS NULL" accepts only null values; any other operator with a null literal
        // accepts only non-null values.
        if (e.literal.isNull()) return (e.op == u"=") == v.isNull();
        // A null value fails every comparison against a non-null literal.
        if (v.isNull()) return false;
        TFieldType t = f->DataType();
        // A quoted literal compared with a date or time field converts both sides to date-time, so
        // they are compared in time order, not as text.
        if (e.isString && (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp)) {
            QDateTime a = dbvalue::Convert(v, ftDateTime, 0, f->FieldName()).toDateTime();
            QDateTime b = dbvalue::Convert(e.literal, ftDateTime, 0, f->FieldName()).toDateTime();
            return compareOrder(a < b ? -1 : (a == b ? 0 : 1), e.op);
        }
        if (e.isString) {
            QString a = dbvalue::ToText(v, t);
            QString b = e.literal.toString();
            Qt::CaseSensitivity cs = (filterOptions_ & foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // A trailing * makes = and <> a prefix test unless foNoPartialCompare is set: Name =
            // 'Sm*' accepts "Smith", and Name <> 'Sm*' rejects it.
            if (!(filterOptions_ & foNoPartialCompare) && b.endsWith(u'*') && (e.op == u"=" || e.op == u"<>")) {
                b.chop(1);
                bool starts = a.startsWith(b, cs);
                return e.op == u"=" ? starts : !starts;
            }
            return compareOrder(a.compare(b, cs), e.op);
        }
        bool ok = false;
        double a = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : (ok = true, v.toDouble());
        if (!ok) return false;
        double b = e.literal.toDouble();
        return compareOrder(a < b ? -1 : (a == b ? 0 : 1), e.op);
    };
    return eval(*filterExpr_);
}

// Accepts every record when filtering is off or there is neither an expression nor a handler.
// OnFilterRecord is called only for records the expression already accepted, and it may veto them
// by clearing accept.
bool TDataSet::FilterAccepts(TRecordBuffer& buffer) {
    if (!filtered_ || (!filterExpr_ && !OnFilterRecord)) return true;
    TDataSetState keepState = state_;
    TRecordBuffer* keepCurrent = current_;
    struct Restore {
        TDataSet* ds; TDataSetState s; TRecordBuffer* c;
        ~Restore() { ds->state_ = s; ds->current_ = c; }
    } restore{this, keepState, keepCurrent};
    // While the test runs, the state is dsFilter and current_ points at the tested buffer; the
    // Restore destructor puts both back.
    state_ = dsFilter;
    current_ = &buffer;
    bool accept = filterExpr_ ? filterMatches(buffer) : true;
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
    return accept;
}

// --- Locate and Lookup ---------------------------------------------------------------

namespace {
// A QVariantList is spread over the key fields, and any other value is wrapped as one key. With a
// single key field, a list is unpacked only when it has one element: [5] gives [5], and [1,2]
// becomes the single value [1,2]. A count mismatch throws.
QVariantList keyList(const QVariant& keyValues, int fieldCount) {
    QVariantList values;
    if (keyValues.typeId() == QMetaType::QVariantList && (fieldCount != 1 || keyValues.toList().size() == 1))
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != fieldCount) throw EDatabaseError(QStringLiteral("Key values do not match key fields"));
    return values;
}

bool isTextType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftFmtMemo || t == ftGuid;
}

// Every key must match its field. A null key matches only a null value. Text types compare as
// text, and with loPartialKey the record's text is cut to the key's length, so "Sm" matches
// "Smith". Other types convert the key to the field's type first, and a failed conversion counts
// as no match instead of an error.
bool matches(const TRecordBuffer& buf, const QList<TField*>& keys, const QVariantList& values, TLocateOptions options) {
    for (int i = 0; i < keys.size(); ++i) {
        TField* f = keys[i];
        const QVariant& v = buf.values.at(f->Index());
        const QVariant& k = values[i];
        if (k.isNull() || v.isNull()) {
            if (k.isNull() != v.isNull()) return false;
            continue;
        }
        if (isTextType(f->DataType())) {
            QString a = dbvalue::ToText(v, f->DataType());
            QString b = dbvalue::ToText(k, ftString);
            if (options & loPartialKey) a.truncate(b.size());
            Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (a.compare(b, cs) != 0) return false;
        } else {
            QVariant kk = k;
            try {
                kk = f->ConvertValue(k);
            } catch (const EDatabaseError&) {
                return false;
            }
            if (!dbvalue::Equal(v, kk)) return false;
        }
    }
    return true;
}
}  // namespace

// Scans from the start, fetching each record into active_. On a match it marks the dataset as
// positioned; on a miss it returns false, and active_ holds whatever the last fetch left there.
bool TDataSet::LocateRecord(const QList<TField*>& keys, const QVariantList& values, TLocateOptions options) {
    if (keys.isEmpty()) return false;
    InternalFirst();
    while (fetch(active_, gmNext) == grOK) {
        if (matches(active_, keys, values, options)) {
            hasRecord_ = true;
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Controls are disabled during the scan. A miss restores the buffer, the flags and the cursor, so
// the dataset stays where it was. doBeforeScroll always runs, but doAfterScroll runs only on
// success.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    QList<TField*> keys = GetFieldList(keyFields);
    QVariantList values = keyList(keyValues, int(keys.size()));
    doBeforeScroll();
    TRecordBuffer saved = active_;
    bool hadRecord = hasRecord_, bof = bof_, eof = eof_;
    bool found = false;
    {
        TControlsDisabler off(this);
        found = LocateRecord(keys, values, options);
        if (!found) {
            active_ = saved;
            hasRecord_ = hadRecord;
            bof_ = bof;
            eof_ = eof;
            // When there was no record before, the cursor goes back to the start.
            if (hadRecord) InternalGotoBookmark(saved.bookmark);
            else InternalFirst();
        }
    }
    if (found) doAfterScroll();
    return found;
}

// Finds the first record whose keys match exactly (options 0: case-sensitive, whole key) and
// returns the result field's value, or a list when there are several result fields; the answer is
// null when nothing matches. The position is always restored, even when the search throws.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
    CheckBrowseMode();
    QList<TField*> keys = GetFieldList(keyFields);
    QList<TField*> results = GetFieldList(resultFields);
    QVariantList values = keyList(keyValues, int(keys.size()));
    TRecordBuffer saved = active_;
    bool hadRecord = hasRecord_, bof = bof_, eof = eof_;
    QVariant answer;
    struct Restore {
        TDataSet* ds; TRecordBuffer& saved; bool had, bof, eof;
        ~Restore() {
            ds->active_ = saved;
            ds->hasRecord_ = had;
            ds->bof_ = bof;
            ds->eof_ = eof;
            // Errors while repositioning are swallowed because this runs in a destructor; the
            // counter below is still decremented.
            try {
                if (had) ds->InternalGotoBookmark(saved.bookmark);
                else ds->InternalFirst();
            } catch (...) {}
            ds->disableCount_--;
        }
    };
    disableCount_++;  // no events for the walk, and none for the return
    {
        Restore restore{this, saved, hadRecord, bof, eof};
        if (LocateRecord(keys, values, 0)) {
            if (results.size() == 1) {
                answer = active_.values.value(results.first()->index_);
            } else {
                QVariantList list;
                for (TField* r : results) list << active_.values.value(r->index_);
                answer = list;
            }
        }
    }
    return answer;
}
