/*
 * Turns a report template into finished pages of texts, lines, images, checkbox squares and
 * barcodes, measured in millimetres. prepare() makes one or two passes; within a pass each
 * template page gets its own Run, and all of them append to the same result, so page numbers carry
 * on. A Run first compiles the template: it parses the texts, gives each aggregate a slot and
 * sorts the bands into blocks. It then walks the data sets row by row, and place() evaluates a
 * band, breaks the page if needed and hands the band to emitBand(). Evaluating an expression comes
 * back to the Run through reference() and call(), which read its current band, row numbers and
 * running totals. Functions have to be registered before the run that uses them, since unknown
 * names can already fail while compiling.
 */
#include "platform/report/ReportEngine.h"

#include "platform/db/Field.h"
#include "platform/report/BarcodeEncoder.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// The list lives inside the function, so it exists by the first registration even when that comes
// from another static initialiser. Names are kept in upper case and in the order of registration.
std::vector<std::pair<QString, ReportFunction>> &globalFunctions()
{
    static std::vector<std::pair<QString, ReportFunction>> fns;
    return fns;
}

// Keyed by the upper case name; call() looks here before it evaluates the arguments.
std::map<QString, ReportLibraryFunction> &libraryFunctions()
{
    static std::map<QString, ReportLibraryFunction> fns;
    return fns;
}

QString upperKey(const QString &s)
{
    return s.toUpper();
}

// The names call() answers by itself, aggregates aside. Keep the two in step: a name missing here
// is refused at compile time, and one without a branch in call() fails when it is evaluated.
const char *const kBuiltinFunctions[] = {"IIF",  "FORMATFLOAT", "FORMATDATETIME", "STR",          "TRIM",
                                         "UPPERCASE", "LENGTH", "COPY",           "CHINESEMONEY", "ROUND"};

}  // namespace

// Registering a name a second time, in whatever case, replaces the function.
void registerLibraryFunction(const QString &name, ReportLibraryFunction fn)
{
    libraryFunctions()[name.toUpper()] = std::move(fn);
}

// The name must already be in upper case, as the comparisons are exact. Functions belonging to one
// engine are not asked here, since they are handlers without a list of names.
bool isKnownFunction(const QString &upperName)
{
    if (isAggregateName(upperName) || libraryFunctions().count(upperName))
        return true;
    for (const char *n : kBuiltinFunctions)
        if (upperName == QLatin1String(n))
            return true;
    for (const auto &[n, f] : globalFunctions())
        if (n == upperName)
            return true;
    return false;
}

// A function registered again keeps its place in the list. It may still decline a call by
// returning false, and call() then goes on to the built-in of that name.
void registerGlobalFunction(const QString &name, ReportFunction fn)
{
    auto &fns = globalFunctions();
    for (auto &[n, f] : fns)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            f = std::move(fn);
            return;
        }
    fns.emplace_back(name.toUpper(), std::move(fn));
}

// Writes an amount in Chinese capital numerals, working in groups of four digits from the highest
// down. 1005.30 gives the single group 1005 with jiao 3 and fen 0: 壹仟, one 零 for the two zeros,
// 伍元, 叁角 and the closing 整.
QString chineseMoney(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString posUnits[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groupUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};
    const bool negative = amount < 0;
    // Rounding rather than cutting matters here: 0.29 * 100 is slightly below 29 as a double and
    // would lose a fen. The sign is kept apart so that the digit arithmetic only sees positive
    // numbers.
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100));
    qint64 whole = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    QString out;
    if (whole > 0) {
        std::vector<int> groups;
        // The lowest group comes first: 12345678 gives 5678, then 1234. The index of a group
        // therefore selects its unit.
        for (qint64 w = whole; w > 0; w /= 10000)
            groups.push_back(int(w % 10000));
        bool started = false, zero = false;
        for (int g = int(groups.size()) - 1; g >= 0; --g) {
            const int gv = groups[size_t(g)];
            // An empty group prints neither digits nor unit and only leaves a zero pending.
            // 100000005 has the groups 1, 0 and 5 and becomes 壹亿零伍元整.
            if (gv == 0) {
                zero = zero || started;
                continue;
            }
            for (int pos = 3; pos >= 0; --pos) {
                const int d = gv / int(std::pow(10, pos)) % 10;
                // A zero is only noted, and written once before the next digit that is not zero.
                // Runs of zeros shrink to one this way, trailing zeros vanish (1200 is 壹仟贰佰元整),
                // and leading ones do not count because nothing has started yet.
                if (d == 0) {
                    zero = zero || started;
                    continue;
                }
                if (zero)
                    out += digits.at(0);
                zero = false;
                out += digits.at(d) + posUnits[pos];
                started = true;
            }
            out += groupUnits[std::min(g, 3)];
        }
        out += QStringLiteral("元");
    }
    // A missing jiao needs a 零 only between yuan and fen: 12.05 ends in 元零伍分, while 0.05 is just
    // 伍分.
    if (jiao > 0)
        out += digits.at(jiao) + QStringLiteral("角");
    else if (fen > 0 && whole > 0)
        out += digits.at(0);
    // 整 closes an amount that has no fen, as in 12.30.
    if (fen > 0)
        out += digits.at(fen) + QStringLiteral("分");
    else if (whole > 0 || jiao > 0)
        out += QStringLiteral("整");
    if (out.isEmpty())
        out = QStringLiteral("零元整");
    return negative ? QStringLiteral("负") + out : out;
}

// The size is set in pixels of the layout resolution, so text measures the same whatever the
// resolution of the screen. It is at least 1, as Qt does not accept a pixel size of 0, and without
// hinting the glyph widths follow the size more evenly.
QFont layoutFont(const FontStyle &style)
{
    QFont f(style.family);
    f.setPixelSize(std::max(1, int(std::lround(style.pointSize * kLayoutDpi / 72.0))));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Gives the page's texts as rows: a tab between texts of one row, a line break between rows. Empty
// texts are dropped, so they leave no empty column behind.
QString LaidPage::plainText() const
{
    std::vector<const Primitive *> texts;
    for (const Primitive &p : items)
        if (p.kind == Primitive::Text && !p.text.isEmpty())
            texts.push_back(&p);
    // Tops no more than 0.5 mm apart count as the same row, which is then ordered from left to
    // right. Texts at the same place stay in the order they were laid out in.
    std::stable_sort(texts.begin(), texts.end(), [](const Primitive *a, const Primitive *b) {
        if (std::fabs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QString out;
    // A top no text can have, so that the first text opens a row; `first` then keeps a line break
    // from leading the result.
    double rowTop = -1e9;
    bool first = true;
    for (const Primitive *p : texts) {
        // The row is measured from its first text: after one at 10.0 mm, a text at 10.3 joins the
        // row and one at 10.8 starts a new one.
        if (std::fabs(p->rect.top() - rowTop) > 0.5) {
            if (!first)
                out += u'\n';
            rowTop = p->rect.top();
        } else {
            out += u'\t';
        }
        first = false;
        out += p->text;
    }
    return out;
}

// Gives one entry for each time the object was printed on this page, in layout order and with
// empty values included. The "1" or "0" of a checkbox is not found, because its primitive is a
// rectangle.
QStringList LaidPage::textsOf(const QString &objectName) const
{
    QStringList out;
    for (const Primitive &p : items)
        if ((p.kind == Primitive::Text || p.kind == Primitive::Barcode) && p.object.compare(objectName, Qt::CaseInsensitive) == 0)
            out << p.text;
    return out;
}

// One run of the layout: the compiled texts, the aggregates, the cursor.
struct ReportEngine::Run final : ExprContext {
    // Tells when a total goes back to zero: Page in newPage(), Block when its block or group
    // begins, Report not at all within a Run, which covers one template page.
    enum class Scope : quint8 { Report, Page, Block };
    // The running total behind one aggregate call of the template. The call's node holds the index
    // of this slot in `aggs`.
    struct Aggregate {
        const ExprNode *arg = nullptr;
        QString func;
        int dataBand = -1;      // the band whose rows it counts
        Scope scope = Scope::Report;
        int ownerBand = -1;
        // min and max mean something only once count is above 0; accumulate() takes both from the
        // first row.
        double sum = 0, min = 0, max = 0;
        qint64 count = 0;
        void reset() { sum = min = max = 0, count = 0; }
    };
    // A data band with the bands that belong to it, all as indices into the template's bands. The
    // children are printed again in full for each row of the data band.
    struct Block {
        std::vector<int> headers, groupHeaders, groupFooters, footers;
        int data = -1;
        std::vector<Block> children;
    };

    ReportEngine &e;
    const ReportPage &tpl;
    int pageIndex;
    PreparedReport &out;
    // Keyed by the address of the object, so the template's bands and objects must not be added,
    // removed or moved during a run. An object without an entry has nothing to evaluate.
    std::map<const ReportObject *, std::vector<TextSegment>> texts;
    // Where a reference found its field in a data set, while the data set
    // keeps the same field objects.
    struct FieldSlot {
        quint64 generation = 0;
        db::Field *field = nullptr;
    };
    // The data set is part of the key because a name without an alias may be tried against several
    // data sets in turn.
    QHash<std::pair<const ExprNode *, const db::DataSet *>, FieldSlot> fieldSlots;
    std::map<const Band *, ExprPtr> groupExprs;
    std::vector<Aggregate> aggs;
    std::vector<Block> blocks;
    std::vector<int> reprint;          // headers shown again on each new page
    const Band *currentBand = nullptr;
    std::map<int, int> lineNo;          // data band -> row number
    // Counts, by upper case name, how often a dictionary variable is being evaluated right now, to
    // stop endless recursion.
    std::map<QString, int> dictDepth;
    // y is the cursor, measured from the top edge of the page. Body bands end at `bottom` less
    // footerHeight, which keeps room for the page footers.
    double y = 0, bottom = 0, footerHeight = 0;
    // Whether a breakable band stands on this page. While it is false no break is made, so a band
    // taller than the page cannot cause one new page after another.
    bool pageHasBody = false;
    // Points into out.pages and is taken anew in newPage(), since adding a page may move the
    // others.
    LaidPage *page = nullptr;

    Run(ReportEngine &engine, const ReportPage &p, int index, PreparedReport &o) : e(engine), tpl(p), pageIndex(index), out(o) {}

    const Band &band(int i) const { return tpl.bands[size_t(i)]; }

    // -- compiling ---------------------------------------------------------
    void compileNode(ExprNode &n, int bandIndex, int defaultData)
    {
        // A misspelt name stops the report before a page is laid out. Once the engine has
        // functions of its own, the only way to learn whether they know a name is to call them, so
        // the check is left to call().
        if (n.kind == ExprNode::Call && e.m_functions.empty() && !isKnownFunction(n.name))
            throw ReportError(QStringLiteral("unknown function %1").arg(n.name));
        if (n.kind == ExprNode::Call && isAggregateName(n.name)) {
            Aggregate a;
            a.func = n.name;
            a.arg = n.args.empty() ? nullptr : n.args[0].get();
            a.ownerBand = bandIndex;
            a.dataBand = defaultData;
            // A literal second argument names the band whose rows are counted, without regard to
            // case. If no band has that name, the default stays.
            if (n.args.size() > 1 && n.args[1]->kind == ExprNode::Literal) {
                const QString target = n.args[1]->value.toString();
                for (size_t i = 0; i < tpl.bands.size(); ++i)
                    if (tpl.bands[i].name.compare(target, Qt::CaseInsensitive) == 0)
                        a.dataBand = int(i);
            }
            // The band the aggregate stands in, not the band it counts, decides when it restarts.
            // The same sum is a page total in a page footer and a block or group total in a group
            // footer.
            switch (band(bandIndex).kind) {
            case BandKind::PageFooter:
            case BandKind::PageHeader:
                a.scope = Scope::Page;
                break;
            case BandKind::GroupFooter:
            case BandKind::GroupHeader:
            case BandKind::MasterFooter:
            case BandKind::DetailFooter:
                a.scope = Scope::Block;
                break;
            default:
                a.scope = Scope::Report;
            }
            // An index rather than a pointer, because `aggs` may move its elements as it grows.
            n.aggregate = int(aggs.size());
            aggs.push_back(a);
        }
        // Calls nested in the arguments are checked and given slots as well, so an aggregate also
        // works inside an IIF.
        for (auto &c : n.args)
            compileNode(*c, bandIndex, defaultData);
    }

    // The data band an aggregate of band i counts by default: the data band
    // of its own block for block footers, else the innermost data band.
    int defaultDataBand(int i) const
    {
        const BandKind k = band(i).kind;
        if (k == BandKind::GroupFooter || k == BandKind::GroupHeader || k == BandKind::MasterFooter || k == BandKind::DetailFooter) {
            // The search goes up first and then down. With a group header, master data and a group
            // footer in that order, the footer finds the data band above it, and the header, with
            // none above, finds the one below.
            for (int j = i; j >= 0; --j)
                if (isDataBand(band(j).kind))
                    return j;
            for (size_t j = size_t(i); j < tpl.bands.size(); ++j)
                if (isDataBand(tpl.bands[j].kind))
                    return int(j);
        }
        // The last detail band wins, then the last master band. With neither, -1 is returned,
        // which matches no data band, so such an aggregate stays at zero.
        int last = -1;
        for (size_t j = 0; j < tpl.bands.size(); ++j)
            if (tpl.bands[j].kind == BandKind::DetailData)
                last = int(j);
        if (last < 0)
            for (size_t j = 0; j < tpl.bands.size(); ++j)
                if (tpl.bands[j].kind == BandKind::MasterData)
                    last = int(j);
        return last;
    }

    // Has to run once, before the first page: placing bands relies on the parsed texts, the
    // aggregate slots, the blocks and footerHeight.
    void compile()
    {
        for (size_t i = 0; i < tpl.bands.size(); ++i) {
            const Band &b = tpl.bands[i];
            const int data = defaultDataBand(int(i));
            for (const ReportObject &o : b.objects) {
                if (o.kind == ObjectKind::Line)
                    continue;
                QString text = o.text;
                // Only memos and angled labels mix plain text with expressions. For the other
                // kinds the whole text is one expression, so Qty is read as [Qty]. A blank one
                // gets no entry, and its value stays empty.
                if (o.kind != ObjectKind::Memo && o.kind != ObjectKind::AngledLabel) {
                    if (text.trimmed().isEmpty())
                        continue;
                    if (!text.trimmed().startsWith(u'['))
                        text = u'[' + text + u']';
                }
                try {
                    auto segs = parseTemplateText(text);
                    for (auto &s : segs)
                        if (s.expr)
                            compileNode(*s.expr, int(i), data);
                    texts[&o] = std::move(segs);
                } catch (const ReportError &err) {
                    throw objectError(o, err);
                }
            }
            // parseExpression() is given a bare expression, so the brackets around a condition
            // come off: [Customer] becomes Customer. A header without a condition gets no entry,
            // and groupValue() then gives NULL for it.
            if (b.kind == BandKind::GroupHeader && !b.groupCondition.trimmed().isEmpty()) {
                QString cond = b.groupCondition.trimmed();
                if (cond.startsWith(u'[') && cond.endsWith(u']'))
                    cond = cond.mid(1, cond.size() - 2);
                groupExprs[&b] = parseExpression(cond);
            }
        }
        // Blocks: headers, group headers, the data band, group footers and
        // footers; detail blocks hang under the master block before them.
        std::vector<int> pendingHeaders, pendingGroups;
        // Both point into vectors that grow, so they are set again after each push that could move
        // their target. Adding a child leaves `blocks` alone, which is why `master` stays valid
        // across its details.
        Block *master = nullptr, *current = nullptr;
        for (size_t i = 0; i < tpl.bands.size(); ++i) {
            switch (tpl.bands[i].kind) {
            case BandKind::MasterHeader:
            case BandKind::DetailHeader:
                pendingHeaders.push_back(int(i));
                break;
            case BandKind::GroupHeader:
                pendingGroups.push_back(int(i));
                break;
            case BandKind::MasterData: {
                Block b;
                // The exchange empties the pending lists, so headers go to the next data band
                // below them and to no later one.
                b.headers = std::exchange(pendingHeaders, {});
                b.groupHeaders = std::exchange(pendingGroups, {});
                b.data = int(i);
                blocks.push_back(std::move(b));
                master = current = &blocks.back();
                break;
            }
            case BandKind::DetailData: {
                Block b;
                b.headers = std::exchange(pendingHeaders, {});
                b.groupHeaders = std::exchange(pendingGroups, {});
                b.data = int(i);
                // A detail band with no master above it becomes a block of its own and runs once.
                if (master) {
                    master->children.push_back(std::move(b));
                    current = &master->children.back();
                } else {
                    blocks.push_back(std::move(b));
                    current = &blocks.back();
                }
                break;
            }
            case BandKind::GroupFooter:
                if (current)
                    current->groupFooters.push_back(int(i));
                break;
            case BandKind::DetailFooter:
                if (current)
                    current->footers.push_back(int(i));
                break;
            case BandKind::MasterFooter:
                if (master)
                    master->footers.push_back(int(i));
                // Ends the detail part: a group footer after the master footer belongs to the
                // master block again.
                current = master;
                break;
            default:
                break;
            }
        }
        // The heights as designed are added up; finishPage() starts the footers this far above the
        // bottom margin.
        for (const Band &b : tpl.bands)
            if (b.kind == BandKind::PageFooter)
                footerHeight += b.height;
    }

    // A fault of an object's expression, told with the template and the object.
    ReportError objectError(const ReportObject &o, const ReportError &err) const
    {
        return ReportError(QStringLiteral("Report \"%1\", object %2: %3").arg(e.report.title, o.name, err.message()));
    }

    // -- values --------------------------------------------------------------
    // A reference reads the same field of the same data set on every row, so
    // the field it found is kept; a data set opened again since with other
    // columns has other field objects, and the reference looks its name up anew.
    db::Field *findField(db::DataSet *ds, const ExprNode &n)
    {
        // A dictionary variable's expression is parsed anew each time it is read.
        if (fieldSlots.size() > 4096)
            fieldSlots.clear();
        // A name that was not found is kept too, as a null field, and is looked up again only when
        // the data set's generation changes.
        FieldSlot &slot = fieldSlots[{&n, ds}];
        if (slot.generation != ds->fieldsGeneration()) {
            slot.field = ds->FindField(n.field);
            slot.generation = ds->fieldsGeneration();
        }
        return slot.field;
    }

    // `found` tells a field without a value from no such field. An open but empty data set that
    // has the field counts as found, so the search of lookupReference() ends there with NULL; a
    // closed data set counts as not found.
    db::Variant fieldValue(db::DataSet *ds, const ExprNode &n, bool &found)
    {
        found = false;
        if (!ds || !ds->Active())
            return {};
        db::Field *f = findField(ds, n);
        if (!f)
            return {};
        found = true;
        if (ds->IsEmpty())
            return {};
        return f->value();
    }

    // The order decides which meaning a name gets: with an alias only that link is asked;
    // otherwise built-in names, globals, dictionary variables, the current band's data set and at
    // last all links. A field called DATE can thus be read only with its alias.
    db::Variant lookupReference(const ExprNode &n)
    {
        if (!n.alias.isEmpty()) {
            bool found = false;
            if (ReportDataLink *link = e.findLink(n.alias))
                return fieldValue(link->dataSet, n, found);
            return {};
        }
        const QString key = upperKey(n.field);
        if (key == u"PAGE#" || key == u"PAGE" || key == u"_RM_PAGE")
            return db::Variant(e.m_pageNo);
        // Still 0 during the counting pass. needsCountingPass() searches for TOTALPAGES, which is
        // contained in both spellings.
        if (key == u"TOTALPAGES" || key == u"_RM_TOTALPAGES")
            return db::Variant(e.m_totalPages);
        // The band's index follows from its place in the template's vector, so currentBand must
        // point into tpl.bands. Bands that are not data bands have no row number and read 0.
        if (key == u"LINE#")
            return db::Variant(currentBand ? lineNo[int(currentBand - tpl.bands.data())] : 0);
        if (key == u"DATE")
            return db::Variant::fromDate(QDate::currentDate());
        if (key == u"TIME" || key == u"_RM_DATETIME")
            return db::Variant::fromDateTime(QDateTime::currentDateTime());
        if (auto it = e.m_globals.find(key); it != e.m_globals.end())
            return it->second;
        for (const ReportVariable &v : e.report.dictionary)
            if (v.name.compare(n.field, Qt::CaseInsensitive) == 0) {
                // The reference stays valid while nested variables add their own counters, because
                // a std::map does not move its elements.
                int &depth = dictDepth[key];
                // Also ends a longer circle: if A names B and B names A, the inner A gives back
                // its expression as plain text.
                if (depth > 0)  // a variable that names itself
                    return db::Variant(v.expression);
                ++depth;
                db::Variant r;
                try {
                    const auto segs = parseTemplateText(v.expression);
                    // A variable made of a single expression keeps the type of its value, so it
                    // can still be summed or compared as a number; anything else becomes text.
                    r = segs.size() == 1 && segs[0].expr ? evaluate(*segs[0].expr, *this) : textOf(segs, {});
                } catch (...) {
                    --depth;
                    throw;
                }
                --depth;
                return r;
            }
        bool found = false;
        // The data set of the band being printed goes first, so a field name shared by master and
        // detail reads the one that belongs to the band.
        if (currentBand && !currentBand->dataSet.isEmpty())
            if (ReportDataLink *link = e.findLink(currentBand->dataSet)) {
                db::Variant v = fieldValue(link->dataSet, n, found);
                if (found)
                    return v;
            }
        // The links are asked in the order they were added, and the first one that has the field
        // wins.
        for (ReportDataLink *link : e.m_links) {
            db::Variant v = fieldValue(link->dataSet, n, found);
            if (found)
                return v;
        }
        return {};
    }

    // The handler is called for each reference, including those that found nothing and those
    // inside dictionary variables.
    db::Variant reference(const ExprNode &n) override
    {
        db::Variant v = lookupReference(n);
        if (e.onGetValue)
            e.onGetValue(n.name, v);
        return v;
    }

    // Tries the aggregate slot, then library functions, IIF, the engine's functions, the global
    // ones and last the built-ins. The first to answer wins, so a registered function can take the
    // place of a built-in such as ROUND.
    db::Variant call(const ExprNode &n) override
    {
        if (n.aggregate >= 0) {
            // Reads the total as it stands now: a footer sees the rows printed before it, a header
            // at the top only what was counted up to there. With no rows, AVG gives 0 instead of
            // dividing by zero.
            const Aggregate &a = aggs[size_t(n.aggregate)];
            if (a.func == u"COUNT")
                return db::Variant(a.count);
            if (a.func == u"AVG")
                return db::Variant(a.count ? a.sum / double(a.count) : 0.0);
            if (a.func == u"MIN")
                return db::Variant(a.min);
            if (a.func == u"MAX")
                return db::Variant(a.max);
            return db::Variant(a.sum);
        }
        if (auto lib = libraryFunctions().find(n.name); lib != libraryFunctions().end()) {
            // A library function evaluates its arguments itself, when and as often as it asks for
            // them; an index past the end gives NULL. The lambda refers to the node, so it must
            // not be kept beyond the call.
            const ReportCall call{e, n.name, n.args.size(), [this, &n](size_t i) {
                                      return i < n.args.size() ? evaluate(*n.args[i], *this) : db::Variant();
                                  }};
            return lib->second(call);
        }
        std::vector<db::Variant> args;
        args.reserve(n.args.size());
        // Only the chosen branch is evaluated, so functions in the other one are not called. This
        // must stay ahead of the loop that evaluates all arguments.
        if (n.name == u"IIF" && n.args.size() == 3)
            return evaluate(*n.args[isTrue(evaluate(*n.args[0], *this)) ? 1 : 2], *this);
        for (const auto &a : n.args)
            args.push_back(evaluate(*a, *this));
        // Lets the built-ins read an argument the template left out as NULL.
        auto arg = [&](size_t i) { return i < args.size() ? args[i] : db::Variant(); };
        db::Variant result;
        // A function returns false for a name it does not handle, and the next one is asked.
        for (const ReportFunction &fn : e.m_functions)
            if (fn(n.name, args, result))
                return result;
        for (const auto &[name, fn] : globalFunctions())
            if (name == n.name && fn(n.name, args, result))
                return result;
        // A NULL value formats as nothing, not as zero or the day 0.
        if (n.name == u"FORMATFLOAT")
            return db::Variant(arg(1).isNull() ? QString() : db::formatFloat(arg(0).toString(), arg(1).toDouble()));
        if (n.name == u"FORMATDATETIME")
            return db::Variant(arg(1).isNull() ? QString() : db::formatDateTime(arg(0).toString(), arg(1).toDateTime().days));
        if (n.name == u"STR")
            return db::Variant(formatValue(arg(0), {}));
        if (n.name == u"TRIM")
            return db::Variant(formatValue(arg(0), {}).trimmed());
        if (n.name == u"UPPERCASE")
            return db::Variant(formatValue(arg(0), {}).toUpper());
        if (n.name == u"LENGTH")
            return db::Variant(int(formatValue(arg(0), {}).size()));
        // Positions count from 1 in the template and from 0 in Qt: COPY of ABCDE with 2 and 3
        // gives BCD.
        if (n.name == u"COPY")
            return db::Variant(formatValue(arg(0), {}).mid(arg(1).toInt() - 1, arg(2).toInt()));
        if (n.name == u"CHINESEMONEY")
            return db::Variant(chineseMoney(arg(0).toDouble()));
        if (n.name == u"ROUND")
            return db::Variant(db::roundToScale(arg(0).toDouble(), arg(1).toInt()));
        // Reached by names that compile() could not check, because the engine has its own
        // functions or the call stands in a dictionary variable, which is parsed only when read.
        throw ReportError(QStringLiteral("Unknown report function %1").arg(n.name));
    }

    // The result is text in every case. The format applies to each expression, while the plain
    // parts between them are copied as they are.
    db::Variant textOf(const std::vector<TextSegment> &segs, const QString &format)
    {
        if (segs.size() == 1 && segs[0].expr)
            return db::Variant(formatValue(evaluate(*segs[0].expr, *this), format));
        QString s;
        for (const TextSegment &seg : segs)
            s += seg.expr ? formatValue(evaluate(*seg.expr, *this), format) : seg.literal;
        return db::Variant(s);
    }

    // A text that is one expression gives its raw value, as callers need the type: a number for
    // the money text, a truth value for a checkbox, bytes for a picture. A mixed text is already
    // formatted here.
    db::Variant valueOf(const ReportObject &o)
    {
        auto it = texts.find(&o);
        if (it == texts.end() || it->second.empty())
            return {};
        if (it->second.size() == 1 && it->second[0].expr)
            return evaluate(*it->second[0].expr, *this);
        return textOf(it->second, o.displayFormat);
    }

    // -- layout -------------------------------------------------------------
    static double textHeight(const ReportObject &o, const QString &text)
    {
        // Measures in layout units with practically unlimited height and converts back to
        // millimetres. A 30 mm wide object wraps at 29 mm, and 0.6 mm is added to the height. This
        // has to agree with the padding used when drawing, or a stretched memo cuts off its last
        // line.
        const QFontMetricsF fm(layoutFont(o.font));
        const QRectF avail(0, 0, mmToLayout(std::max(0.5, o.rect.width() - 1.0)), 1e9);  // less the padding the renderer keeps
        const QRectF r = fm.boundingRect(avail, o.alignment | (o.wordWrap ? Qt::TextWordWrap : 0), text);
        return layoutToMm(r.height()) + 0.6;
    }

    void addText(const ReportObject &o, const QRectF &r, const QString &text, double angle = 0)
    {
        // Takes the band's name from currentBand, which place() must have set before.
        Primitive p;
        p.kind = Primitive::Text;
        p.rect = r;
        p.text = text;
        p.font = o.font;
        p.color = o.color;
        p.alignment = o.alignment;
        p.wordWrap = o.wordWrap;
        p.angle = angle;
        p.object = o.name;
        p.band = currentBand->name;
        page->items.push_back(std::move(p));
    }

    void addLine(const ReportObject &o, const QPointF &a, const QPointF &b, double width)
    {
        Primitive p;
        p.kind = Primitive::Line;
        p.line = QLineF(a, b);
        p.color = o.color;
        p.penWidth = width;
        p.object = o.name;
        p.band = currentBand->name;
        page->items.push_back(std::move(p));
    }

    // Draws one line for each side set in the frame flags.
    void addFrame(const ReportObject &o, const QRectF &r)
    {
        if (o.frame & FrameLeft)
            addLine(o, r.topLeft(), r.bottomLeft(), o.frameWidth);
        if (o.frame & FrameTop)
            addLine(o, r.topLeft(), r.topRight(), o.frameWidth);
        if (o.frame & FrameRight)
            addLine(o, r.topRight(), r.bottomRight(), o.frameWidth);
        if (o.frame & FrameBottom)
            addLine(o, r.bottomLeft(), r.bottomRight(), o.frameWidth);
    }

    QImage pictureOf(const ReportObject &o)
    {
        QImage img;
        // Evaluated again here, because place() passes values on as text only. Bytes are taken as
        // image data and text as a file name; if neither gives an image, the picture stored in the
        // template is used.
        const db::Variant v = texts.count(&o) ? valueOf(o) : db::Variant();
        if (v.type() == db::VarType::Bytes)
            img.loadFromData(v.toBytes());
        else if (v.type() == db::VarType::String && !v.toString().isEmpty())
            img.load(v.toString());
        if (img.isNull() && !o.picture.isEmpty())
            img.loadFromData(o.picture);
        return img;
    }

    // Lays a band out at the cursor; returns false when it does not fit.
    void emitBand(const Band &b, const std::vector<QString> &values, double height)
    {
        // Does not check for room: place() has already decided about the page break and worked out
        // the height. The cursor moves on by that height at the end.
        const double left = tpl.marginLeft;
        // Runs in step with the objects: place() adds one value for each object, an empty one for
        // a line, so no object may be skipped before the count goes up.
        size_t vi = 0;
        for (const ReportObject &o : b.objects) {
            QRectF r = o.rect.translated(left, y);
            const QString value = vi < values.size() ? values[vi] : QString();
            ++vi;
            // A stretching object reaches down to the bottom of the grown band: with its top at 5
            // mm in a band now 20 mm high it gets 15 mm, and it does not shrink below its designed
            // height.
            if (o.stretch && b.stretch)
                r.setHeight(std::max(r.height(), height - o.rect.top()));
            switch (o.kind) {
            case ObjectKind::Memo:
            case ObjectKind::ChineseMoney:
                addText(o, r, value);
                addFrame(o, r);
                break;
            case ObjectKind::AngledLabel:
                addText(o, r, value, o.angle);
                addFrame(o, r);
                break;
            case ObjectKind::Line:
                addLine(o, r.topLeft(), r.bottomRight(), o.frameWidth);
                break;
            case ObjectKind::DiagonalLine:
                addLine(o, r.topLeft(), r.bottomRight(), o.frameWidth);
                addFrame(o, r);
                break;
            case ObjectKind::CheckBox: {
                const double side = std::min(r.width(), r.height());
                // The largest square that fits, centred in the object.
                const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
                Primitive p;
                p.kind = Primitive::Rect;
                p.rect = box;
                p.penWidth = o.frameWidth;
                p.color = o.color;
                p.object = o.name;
                p.band = b.name;
                p.text = value;
                page->items.push_back(p);
                // place() has turned the value into "1" or "0". The tick is two strokes placed by
                // fractions of the side, so it scales with the box.
                if (value == u"1") {
                    addLine(o, QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                            QPointF(box.left() + side * 0.42, box.bottom() - side * 0.2), o.frameWidth * 2);
                    addLine(o, QPointF(box.left() + side * 0.42, box.bottom() - side * 0.2),
                            QPointF(box.right() - side * 0.15, box.top() + side * 0.2), o.frameWidth * 2);
                }
                break;
            }
            case ObjectKind::Picture: {
                Primitive p;
                p.kind = Primitive::Image;
                p.rect = r;
                p.image = pictureOf(o);
                p.object = o.name;
                p.band = b.name;
                if (!p.image.isNull() && o.keepAspect) {
                    // Fits the image into the object and centres it: 400 by 200 pixels in a 40 by
                    // 40 mm object become 40 by 20 mm, set 10 mm down.
                    const QSizeF s = QSizeF(p.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    p.rect = QRectF(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
                }
                // Without an image no primitive is added, but the frame is still drawn.
                if (!p.image.isNull())
                    page->items.push_back(std::move(p));
                addFrame(o, r);
                break;
            }
            case ObjectKind::Barcode: {
                Primitive p;
                p.kind = Primitive::Barcode;
                p.rect = r;
                p.text = value;
                p.font = o.font;
                p.object = o.name;
                p.band = b.name;
                // For a barcode, alignment carries the flag for showing the text below the bars.
                p.alignment = o.showBarcodeText ? 1 : 0;
                // The bars change no measure of the page, so the counting pass does without them.
                if (!value.isEmpty() && e.m_finalPass) {
                    PlacedBarcode placed = encodeBarcode(o.barcode, value, r, o.showBarcodeText);
                    p.modules = std::move(placed.modules);
                    p.modulesRect = placed.modulesRect;
                    p.bars = std::move(placed.bars);
                }
                // Added even without bars, so that textsOf() finds the barcode in each pass.
                page->items.push_back(std::move(p));
                break;
            }
            }
        }
        y += height;
    }

    void newPage()
    {
        // The old page has to be finished first: its footers still need the old page number, the
        // page totals before their reset, and the pointer to the page before another is added.
        if (page)
            finishPage();
        out.pages.push_back(LaidPage{});
        page = &out.pages.back();
        page->size = tpl.size();
        // Counts the pages of the whole result, so a second template page continues the numbering
        // of the first.
        e.m_pageNo = int(out.pages.size());
        y = tpl.marginTop;
        bottom = tpl.size().height() - tpl.marginBottom;
        pageHasBody = false;
        // Reset after the old page's footers have shown the totals and before anything is printed
        // on the new page.
        for (Aggregate &a : aggs)
            if (a.scope == Scope::Page)
                a.reset();
        // Titles print on the first page of the result only, above the page header.
        if (e.m_pageNo == 1)
            for (size_t i = 0; i < tpl.bands.size(); ++i)
                if (tpl.bands[i].kind == BandKind::Title)
                    place(int(i), false);
        for (size_t i = 0; i < tpl.bands.size(); ++i)
            if (tpl.bands[i].kind == BandKind::PageHeader)
                place(int(i), false);
        // Placed as not breakable, like the other bands of this method, so that opening a page
        // cannot open another one.
        for (int h : reprint)
            place(h, false);
        pageHasBody = false;
    }

    void finishPage()
    {
        // Footers stand at a fixed height wherever the body ended: with the bottom at 280 mm and
        // 10 mm of footers they start at 270.
        y = bottom - footerHeight;
        for (size_t i = 0; i < tpl.bands.size(); ++i)
            if (tpl.bands[i].kind == BandKind::PageFooter)
                place(int(i), false);
    }

    // Prints band i at the cursor, breaking the page first when it does not
    // fit below the cursor (a band taller than a page is cut at the bottom).
    void place(int i, bool breakable = true)
    {
        const Band &b = band(i);
        // Kept and put back at the end, because a page break places other bands in the middle of
        // this one.
        const Band *saved = currentBand;
        currentBand = &b;
        if (e.onBeforePrintBand)
            e.onBeforePrintBand(e, b);
        // The values are worked out before the page break is decided, since the height of a
        // stretching band depends on its texts.
        std::vector<QString> values;
        values.reserve(b.objects.size());
        double height = b.height;
        for (const ReportObject &o : b.objects) {
            QString v;
            if (texts.count(&o)) try {
                const db::Variant val = valueOf(o);
                if (o.kind == ObjectKind::ChineseMoney)
                    v = chineseMoney(val.toDouble());
                else if (o.kind == ObjectKind::CheckBox)
                    v = isTrue(val) ? QStringLiteral("1") : QStringLiteral("0");
                else
                    v = val.type() == db::VarType::String ? val.toString() : formatValue(val, o.displayFormat);
            } catch (const ReportError &err) {
                throw objectError(o, err);
            }
            // Only a stretching memo in a stretching band makes the band grow: a memo at 2 mm with
            // 18 mm of text makes a 10 mm band 20 mm high.
            if (b.stretch && o.stretch && o.kind == ObjectKind::Memo)
                height = std::max(height, o.rect.top() + textHeight(o, v));
            values.push_back(std::move(v));
        }
        // The small tolerance keeps a band that fits exactly, such as 262 + 8 against a limit of
        // 270, from moving to the next page through rounding.
        if (breakable && pageHasBody && y + height > bottom - footerHeight + 1e-6) {
            newPage();
            currentBand = &b;
        }
        emitBand(b, values, height);
        // Titles, page headers, footers and reprinted headers do not count as body, so a page
        // holding only those is not broken.
        if (breakable)
            pageHasBody = true;
        currentBand = saved;
    }

    // Adds the current row to all aggregates that count this data band. printBlock() calls it
    // after the row is placed, so a total shown in the row itself does not contain that row yet.
    // The band is made current so that plain field names read its data set.
    void accumulate(int dataBand)
    {
        const Band *saved = currentBand;
        currentBand = &band(dataBand);
        for (Aggregate &a : aggs) {
            if (a.dataBand != dataBand)
                continue;
            // Without an argument the value is 0 and only the count matters. A row counts even
            // when its argument is NULL.
            const double v = a.arg ? evaluate(*a.arg, *this).toDouble() : 0;
            // Without this, the minimum of 5 and 3 would stay at the initial 0.
            if (a.count == 0)
                a.min = a.max = v;
            a.min = std::min(a.min, v);
            a.max = std::max(a.max, v);
            a.sum += v;
            ++a.count;
        }
        currentBand = saved;
    }

    void resetBlockAggregates(const std::vector<int> &owners)
    {
        for (Aggregate &a : aggs)
            if (a.scope == Scope::Block && std::find(owners.begin(), owners.end(), a.ownerBand) != owners.end())
                a.reset();
    }

    // A header without a condition gives NULL on each row, so its group opens once and closes
    // after the last row. The header is the current band here, so its own data set is asked first
    // for plain field names.
    db::Variant groupValue(int header)
    {
        auto it = groupExprs.find(&band(header));
        if (it == groupExprs.end())
            return {};
        const Band *saved = currentBand;
        currentBand = &band(header);
        db::Variant v = evaluate(*it->second, *this);
        currentBand = saved;
        return v;
    }

    void printHeaders(const Block &blk)
    {
        // The header is noted for reprinting only after it is placed; the other way round, a break
        // caused by the header itself would print it twice on the new page.
        for (int h : blk.headers) {
            place(h);
            if (band(h).reprintOnNewPage)
                reprint.push_back(h);
        }
    }

    void popHeaders(const Block &blk)
    {
        for (int h : blk.headers)
            if (band(h).reprintOnNewPage)
                std::erase(reprint, h);
    }

    // Prints a block from its headers to its footers and calls itself for the detail blocks of
    // each row, so a detail block starts over for every master row.
    void printBlock(const Block &blk)
    {
        const Band &data = band(blk.data);
        db::DataSet *ds = nullptr;
        if (!data.dataSet.isEmpty()) {
            ReportDataLink *link = e.findLink(data.dataSet);
            if (!link)
                throw ReportError(QStringLiteral("The report's band %1 names the unknown data set %2").arg(data.name, data.dataSet));
            ds = link->dataSet;
            // Opened here on demand; the block does not close it afterwards.
            if (ds && !ds->Active() && link->openByReport)
                ds->Open();
        }
        std::vector<int> blockOwners = blk.footers;
        blockOwners.insert(blockOwners.end(), blk.groupFooters.begin(), blk.groupFooters.end());
        blockOwners.insert(blockOwners.end(), blk.groupHeaders.begin(), blk.groupHeaders.end());
        // A detail footer thus adds up only the rows of its own master row, not those of the
        // master rows before.
        resetBlockAggregates(blockOwners);
        lineNo[blk.data] = 0;
        // A band that names no data set has no rows either, yet it is printed once, for fixed
        // content. A named one without rows leaves out the whole block, headers and footers
        // included, unless printIfSubsetEmpty is set.
        const bool hasRows = !data.dataSet.isEmpty() && ds && ds->Active() && !ds->IsEmpty();
        if (!data.dataSet.isEmpty() && !hasRows && !data.printIfSubsetEmpty)
            return;
        printHeaders(blk);
        // The order matters: the row number is raised before the band shows it, the row is counted
        // before its details print, and the page break waits until the details are done.
        auto printRow = [&]() {
            ++lineNo[blk.data];
            place(blk.data);
            accumulate(blk.data);
            for (const Block &child : blk.children)
                printBlock(child);
            if (data.newPageAfter)
                newPage();
        };
        if (!hasRows) {
            printRow();
        } else {
            std::vector<db::Variant> groupValues(blk.groupHeaders.size());
            bool firstRow = true;
            ds->First();
            while (!ds->Eof()) {
                // The outermost group whose value changed closes the inner ones.
                size_t changed = blk.groupHeaders.size();
                // The loop does not stop at the first change, since the values of the inner groups
                // must be kept up to date too. When a row goes from (A, 1) to (B, 1), `changed` is
                // 0, and both groups close and open again although the inner value is the same.
                for (size_t g = 0; g < blk.groupHeaders.size(); ++g) {
                    const db::Variant v = groupValue(blk.groupHeaders[g]);
                    if (firstRow || db::Variant::compare(v, groupValues[g]) != 0) {
                        changed = std::min(changed, g);
                        groupValues[g] = v;
                    }
                }
                if (!firstRow && changed < blk.groupHeaders.size())
                    printGroupFooters(blk, changed);
                // Groups open from the outside in, and each total is cleared before its header
                // prints.
                for (size_t g = changed; g < blk.groupHeaders.size(); ++g) {
                    resetGroup(blk, g);
                    place(blk.groupHeaders[g]);
                }
                firstRow = false;
                printRow();
                ds->Next();
            }
            // No further row will close the last groups, so all of them are closed here.
            if (!blk.groupHeaders.empty())
                printGroupFooters(blk, 0);
        }
        // Taken off before the footers, so a page break caused by a footer does not print the
        // headers again with no rows below them.
        popHeaders(blk);
        for (int f : blk.footers)
            place(f);
    }

    int groupFooterOf(const Block &blk, size_t g) const
    {
        const size_t n = blk.groupFooters.size();
        const size_t k = blk.groupHeaders.size();
        // Footers stand innermost first: the footer of header g is counted from the end.
        if (n == 0 || k - 1 - g >= n)
            return -1;
        // With two headers and two footers, header 0 gets footer 1 and header 1 gets footer 0.
        // With a single footer it belongs to the innermost header, and the outer one gets -1.
        return blk.groupFooters[k - 1 - g];
    }

    void resetGroup(const Block &blk, size_t g)
    {
        // Aggregates can stand in the header or the footer of a group, so both bands are reset.
        std::vector<int> owners{blk.groupHeaders[g]};
        if (int f = groupFooterOf(blk, g); f >= 0)
            owners.push_back(f);
        resetBlockAggregates(owners);
    }

    void printGroupFooters(const Block &blk, size_t outermost)
    {
        // Counts down from the innermost group to `outermost`. The decrement inside the condition
        // avoids an unsigned index running below 0.
        for (size_t g = blk.groupHeaders.size(); g-- > outermost;)
            if (int f = groupFooterOf(blk, g); f >= 0)
                place(f);
    }

    // A page is opened even when no block prints, so each template page gives at least one page.
    // Summary bands may still break the page, which is why the last page is finished after them.
    void run()
    {
        compile();
        newPage();
        for (const Block &blk : blocks)
            printBlock(blk);
        for (size_t i = 0; i < tpl.bands.size(); ++i)
            if (tpl.bands[i].kind == BandKind::Summary)
                place(int(i));
        finishPage();
    }
};

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

// Adding a link again moves it to the end of the list, which changes its turn when a field name
// without an alias is searched. The engine keeps just the pointer, so the link must outlive its
// use here.
void ReportEngine::addLink(ReportDataLink *link)
{
    std::erase(m_links, link);
    m_links.push_back(link);
}

void ReportEngine::removeLink(ReportDataLink *link)
{
    std::erase(m_links, link);
}

// The first match in the order of adding wins; nullptr if there is none.
ReportDataLink *ReportEngine::findLink(const QString &nameOrAlias) const
{
    for (ReportDataLink *l : m_links)
        if (l->matches(nameOrAlias))
            return l;
    return nullptr;
}

// Stored in upper case, the form in which lookupReference() searches.
void ReportEngine::setGlobal(const QString &name, const db::Variant &value)
{
    m_globals[upperKey(name)] = value;
}

db::Variant ReportEngine::global(const QString &name) const
{
    auto it = m_globals.find(upperKey(name));
    return it == m_globals.end() ? db::Variant() : it->second;
}

void ReportEngine::loadFromBytes(const QByteArray &bytes)
{
    // If loading throws, the current template stays as it was and the handler is not called.
    report = ReportTemplate::load(bytes);
    if (onAfterLoad)
        onAfterLoad(*this);
}

void ReportEngine::clear()
{
    report = ReportTemplate{};
    // One empty page is left, because prepare() refuses a report without any. Links, globals and
    // functions stay.
    report.pages.push_back(ReportPage{});
    m_prepared = PreparedReport{};
}

// The first pass only counts the pages. A report that shows no page count
// and has no handler or function of its own that could see the passes is
// laid out once.
bool ReportEngine::needsCountingPass() const
{
    // Any of these could act on the pass or read the page count in a way the texts do not show, so
    // their presence alone asks for both passes.
    if (onBeginDoc || onEndDoc || onBeforePrintBand || onGetValue || !m_functions.empty())
        return true;
    // A plain search, so the word in ordinary text matches too; that costs an extra pass but
    // changes no output.
    const auto counts = [](const QString &text) { return text.contains(u"TOTALPAGES", Qt::CaseInsensitive); };
    for (const ReportVariable &v : report.dictionary)
        if (counts(v.expression))
            return true;
    for (const ReportPage &page : report.pages)
        for (const Band &band : page.bands) {
            if (counts(band.groupCondition))
                return true;
            for (const ReportObject &o : band.objects)
                if (counts(o.text))
                    return true;
        }
    return false;
}

// The returned reference is to the engine's own result, which the next prepare() or clear()
// replaces.
const PreparedReport &ReportEngine::prepare()
{
    if (report.pages.empty())
        throw ReportError(QStringLiteral("The report has no page"));
    m_busy = true;
    // Clears the flag on every way out, an exception included.
    struct BusyReset {
        bool &b;
        ~BusyReset() { b = false; }
    } busyReset{m_busy};
    // The final pass reads the count of the first; without a counting pass it stays 0 while the
    // pages are laid out.
    m_totalPages = 0;
    for (int pass = needsCountingPass() ? 0 : 1; pass < 2; ++pass) {
        m_finalPass = pass == 1;
        // Built apart from m_prepared, so a pass that fails leaves the last finished result in
        // place.
        PreparedReport result;
        result.title = report.title;
        if (onBeginDoc)
            onBeginDoc(*this, m_finalPass);
        try {
            for (size_t i = 0; i < report.pages.size(); ++i) {
                Run run(*this, report.pages[i], int(i), result);
                run.run();
            }
        } catch (...) {
            // Each onBeginDoc is answered by an onEndDoc even on a fault, which is always reported
            // as the final pass because none follows.
            m_finalPass = true;
            if (onEndDoc)
                onEndDoc(*this, true);
            throw;
        }
        m_totalPages = int(result.pages.size());
        if (onEndDoc)
            onEndDoc(*this, m_finalPass);
        if (m_finalPass)
            m_prepared = std::move(result);
    }
    return m_prepared;
}

// Evaluates outside a report: with no current band, LINE# reads 0, and a plain field name is
// searched in all links, at the row each data set stands on. A single expression keeps its type;
// mixed text comes back as text.
db::Variant ReportEngine::evaluateText(const QString &expression)
{
    ReportPage empty;
    PreparedReport dummy;
    Run run(*this, empty, 0, dummy);
    const auto segs = parseTemplateText(expression);
    if (segs.size() == 1 && segs[0].expr)
        return evaluate(*segs[0].expr, run);
    return run.textOf(segs, {});
}

}  // namespace report
