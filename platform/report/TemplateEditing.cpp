/*
 * Supplies the editing operations of a report designer on plain template data: undo history,
 * alignment, copy and paste, placing objects, band order, grid snapping and paper names. The
 * functions change the template, page or band passed in and keep no state of their own; only
 * EditHistory does, as two stacks of whole templates. An edit is undoable if the caller passes the
 * template to remember() before changing it. Pasting draws on uniqueObjectName() for names, and
 * placing a new object builds on freePlace(). Objects are addressed by their index in the band.
 */
#include "platform/report/TemplateEditing.h"

#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// A long design session keeps this many steps back.
constexpr size_t kHistory = 100;

// One table serves the list of names and the lookups in both directions, so a paper added here is
// known to all three functions.
struct Paper {
    const char *name;
    QPageSize::PageSizeId id;
};
constexpr Paper kPapers[] = {{"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
                             {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};

}  // namespace

void EditHistory::remember(const ReportTemplate &before)
{
    m_undo.push_back(before);
    // One snapshot is added per call, so dropping the single oldest is enough to hold the limit.
    // The redo steps go too, as they lead on from a state that the new edit replaces.
    if (m_undo.size() > kHistory)
        m_undo.erase(m_undo.begin());
    m_redo.clear();
}

bool EditHistory::undo(ReportTemplate &t)
{
    return step(m_undo, m_redo, t);
}

bool EditHistory::redo(ReportTemplate &t)
{
    return step(m_redo, m_undo, t);
}

// Undo and redo are the same move with the stacks swapped. With A on the undo stack and B as the
// current template, undo makes A current and puts B on the redo stack. The current template must
// be stored before it is overwritten, or the way back is lost.
bool EditHistory::step(std::vector<ReportTemplate> &from, std::vector<ReportTemplate> &to, ReportTemplate &t)
{
    if (from.empty())
        return false;
    to.push_back(std::move(t));
    t = std::move(from.back());
    from.pop_back();
    return true;
}

void EditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

// The first index names the object that the others follow; it stays put itself. If that index is
// out of range nothing happens, while other bad indices are just skipped.
void alignObjects(Band &band, const std::vector<int> &which, AlignKind how)
{
    if (which.size() < 2 || which.front() < 0 || which.front() >= int(band.objects.size()))
        return;
    const QRectF first = band.objects[size_t(which.front())].rect;
    for (size_t i = 1; i < which.size(); ++i) {
        if (which[i] < 0 || which[i] >= int(band.objects.size()))
            continue;
        QRectF &r = band.objects[size_t(which[i])].rect;
        switch (how) {
        case AlignKind::Lefts:
            r.moveLeft(first.left());
            break;
        case AlignKind::Rights:
            r.moveRight(first.right());
            break;
        case AlignKind::Tops:
            r.moveTop(first.top());
            break;
        case AlignKind::Bottoms:
            r.moveBottom(first.bottom());
            break;
        case AlignKind::HorizontalCentres:
            r.moveLeft(first.center().x() - r.width() / 2);
            break;
        case AlignKind::VerticalCentres:
            r.moveTop(first.center().y() - r.height() / 2);
            break;
        case AlignKind::SameWidth:
            r.setWidth(first.width());
            break;
        case AlignKind::SameHeight:
            r.setHeight(first.height());
            break;
        }
        // Keeps objects from starting left of or above the band, even at the price of the
        // alignment: aligning a width of 50 to a right edge at 30 gives a left of -20, which
        // becomes 0. The size is unchanged.
        r.moveLeft(std::max(0.0, r.left()));
        r.moveTop(std::max(0.0, r.top()));
    }
}

// The clipboard format is an ordinary saved template with one page and one band, so pasteObjects()
// can read it with the normal loader. Objects keep the order of the indices given.
QByteArray copyObjects(const Band &band, const std::vector<int> &which)
{
    ReportTemplate clip;
    ReportPage page;
    Band holder = band;
    holder.objects.clear();
    for (int i : which)
        if (i >= 0 && i < int(band.objects.size()))
            holder.objects.push_back(band.objects[size_t(i)]);
    page.bands.push_back(std::move(holder));
    clip.pages.push_back(std::move(page));
    return clip.save();
}

QString uniqueObjectName(const ReportTemplate &t, const QString &name)
{
    auto taken = [&t](const QString &n) {
        for (const ReportPage &p : t.pages)
            for (const Band &b : p.bands)
                for (const ReportObject &o : b.objects)
                    if (o.name.compare(n, Qt::CaseInsensitive) == 0)
                        return true;
        return false;
    };
    if (!name.isEmpty() && !taken(name))
        return name;
    // Trailing digits are dropped and counting restarts at 1: if "Text12" is taken, "Text1" is
    // tried, then "Text2". A name made of digits only, or an empty one, counts up from "Object1".
    QString stem = name;
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("Object");
    for (int n = 1;; ++n)
        if (!taken(stem + QString::number(n)))
            return stem + QString::number(n);
}

// The band should belong to the template: each object is added before the next is named, so names
// within one paste are then distinct too. Data that fails to load with a ReportError, or holds no
// band, adds nothing. Appending may move the band's objects in memory, so the result is given as
// indices.
std::vector<int> pasteObjects(ReportTemplate &t, Band &band, const QByteArray &copy)
{
    ReportTemplate clip;
    try {
        clip = ReportTemplate::load(copy);
    } catch (const ReportError &) {
        return {};
    }
    if (clip.pages.empty() || clip.pages.front().bands.empty())
        return {};
    std::vector<int> added;
    for (ReportObject o : clip.pages.front().bands.front().objects) {
        // Only an identical rectangle counts as covered; a copy landing exactly on its original at
        // (10, 5) goes to (12, 7) so that both can be seen.
        const bool covers = std::any_of(band.objects.begin(), band.objects.end(), [&o](const ReportObject &x) { return x.rect == o.rect; });
        if (covers)
            o.rect.translate(2, 2);
        o.name = uniqueObjectName(t, o.name);
        band.objects.push_back(std::move(o));
        added.push_back(int(band.objects.size()) - 1);
    }
    return added;
}

namespace {

// Whether an object of the band takes any of a place: a line has no height
// (or width), it still takes its place.
bool placeTaken(const Band &band, const QRectF &place)
{
    // Rectangles without width or height never intersect anything in Qt, so each object is grown
    // by a hundredth on all sides.
    return std::any_of(band.objects.begin(), band.objects.end(), [&place](const ReportObject &o) {
        return o.rect.adjusted(-0.01, -0.01, 0.01, 0.01).intersects(place);
    });
}

}  // namespace

QPointF freePlace(const Band &band, const QSizeF &size, double width)
{
    // Candidate corners are the band's origin and the points 1 past the right and bottom edges of
    // existing objects. Sorting makes the search go row by row from the top left, and lets it stop
    // at the first value that no longer fits. Zero is exempt from the fit test, so an object
    // larger than the band can still get a place at the edge.
    std::vector<double> xs{0}, ys{0};
    for (const ReportObject &o : band.objects) {
        xs.push_back(o.rect.right() + 1);
        ys.push_back(o.rect.bottom() + 1);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (double y : ys) {
        if (y > 0 && y + size.height() > band.height + 1e-9)
            break;
        for (double x : xs) {
            const QRectF r(QPointF(x, y), size);
            if (x > 0 && x + size.width() > width + 1e-9)
                break;
            if (!placeTaken(band, r))
                return r.topLeft();
        }
    }
    return QPointF(0, 0);
}

QPointF placeNewObject(Band &band, const QSizeF &size, double width)
{
    const QPointF free = freePlace(band, size, width);
    // freePlace() returns (0, 0) both for a free origin and for no place found, so the answer is
    // tested again. When it is taken, the object goes below the lowest one and the band grows if
    // needed: a bottom of 10 and a height of 5 need 15.
    if (!placeTaken(band, QRectF(free, size)))
        return free;
    double bottom = 0;
    for (const ReportObject &o : band.objects)
        bottom = std::max(bottom, o.rect.bottom());
    band.height = std::max(band.height, bottom + size.height());
    return QPointF(0, bottom);
}

void moveBand(ReportPage &page, int from, int to)
{
    const int n = int(page.bands.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    Band b = std::move(page.bands[size_t(from)]);
    page.bands.erase(page.bands.begin() + from);
    // The target is the index the band has afterwards: moving 0 to 2 in A, B, C leaves B, C, and
    // inserting at 2 gives B, C, A.
    page.bands.insert(page.bands.begin() + to, std::move(b));
}

double snapToGrid(double mm, double grid)
{
    // No grid means rounding to a tenth, which also avoids dividing by zero. With a grid of 5,
    // 12.6 becomes 15.
    if (grid <= 0)
        return std::round(mm * 10) / 10;
    return std::round(mm / grid) * grid;
}

QStringList paperNames()
{
    QStringList names;
    for (const Paper &p : kPapers)
        names << QLatin1String(p.name);
    return names;
}

QSizeF paperSizeOf(const QString &name)
{
    for (const Paper &p : kPapers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QPageSize(p.id).size(QPageSize::Millimeter);
    // An unknown name gives an invalid size, with negative width and height.
    return {};
}

QString paperNameOf(const QSizeF &portrait)
{
    for (const Paper &p : kPapers) {
        const QSizeF s = QPageSize(p.id).size(QPageSize::Millimeter);
        // Half a millimetre of tolerance lets rounded sizes match, such as 216 x 279 for Letter's
        // 215.9 x 279.4. Sides are not swapped, so a landscape A4 finds no name and gives an empty
        // string.
        if (std::abs(s.width() - portrait.width()) < 0.5 && std::abs(s.height() - portrait.height()) < 0.5)
            return QLatin1String(p.name);
    }
    return {};
}

}  // namespace report
