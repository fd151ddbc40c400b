#pragma once

#include "platform/db/DataSet.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPages.h"

#include <QMap>

#include <functional>
#include <map>

namespace report {

// A named link from the report to a live dataset of a window: bands and field
// references name the link (or its alias). The window points the link at its
// own dataset before printing; the report walks that dataset itself.
struct ReportDataLink {
    QString name;
    QString alias;
    db::DataSet *dataSet = nullptr;
    bool openByReport = true;       // opened by the run when it is closed
    bool hiddenInDesigner = false;
    // In any case; a reference mostly spells the name as it is, which is
    // quicker to see.
    bool matches(const QString &n) const
    {
        return n == name || n.compare(name, Qt::CaseInsensitive) == 0
               || (!alias.isEmpty() && (n == alias || n.compare(alias, Qt::CaseInsensitive) == 0));
    }
};

// A user function: returns true when it handled the call (and set `result`).
using ReportFunction = std::function<bool(const QString &upperName, const std::vector<db::Variant> &args, db::Variant &result)>;

// Functions every report knows, added by the program at start.
void registerGlobalFunction(const QString &name, ReportFunction fn);

class ReportEngine;
// A call of a library function: its arguments stay expressions until the
// function asks for one (`arg(i)`, evaluated in the run's current state).
struct ReportCall {
    ReportEngine &engine;
    QString name;               // upper-cased
    size_t count = 0;
    std::function<db::Variant(size_t)> arg;
};
using ReportLibraryFunction = std::function<db::Variant(const ReportCall &)>;
// A function of the program's library, known to every report by name.
void registerLibraryFunction(const QString &name, ReportLibraryFunction fn);
// Whether a report may call the function: the engine's own, the aggregates,
// the global and the library functions.
bool isKnownFunction(const QString &upperName);

// The amount in Chinese capitals: "壹佰贰拾叁元肆角伍分", "零元整".
QString chineseMoney(double amount);

class ReportEngine
{
public:
    ReportEngine();
    ~ReportEngine();

    ReportTemplate report;
    bool modified = false;

    // Links are owned by the caller and outlive the engine's runs.
    void addLink(ReportDataLink *link);
    void removeLink(ReportDataLink *link);
    const std::vector<ReportDataLink *> &links() const { return m_links; }
    ReportDataLink *findLink(const QString &nameOrAlias) const;
    // The data set of the report: what the run is "about" (its bookmark is
    // kept by the callers' begin/end handlers).
    ReportDataLink *dataLink = nullptr;

    // Global variables, names compared without case.
    void setGlobal(const QString &name, const db::Variant &value);
    db::Variant global(const QString &name) const;
    void clearGlobals() { m_globals.clear(); }

    // Loads our stored form; `onAfterLoad` runs afterwards.
    void loadFromBytes(const QByteArray &bytes);
    QByteArray saveToBytes() const { return report.save(); }
    void clear();

    // Events, in the order they fire: begin of document (finalPass false on
    // the counting pass), before each band, end of document; after a load.
    std::function<void(ReportEngine &, bool finalPass)> onBeginDoc;
    std::function<void(ReportEngine &, bool finalPass)> onEndDoc;
    std::function<void(ReportEngine &, const Band &)> onBeforePrintBand;
    std::function<void(ReportEngine &)> onAfterLoad;
    // Every variable or field the report reads passes here with its request
    // text (`SqlDetail."D_JH"`, `PageNum`); the hook may replace the value.
    std::function<void(const QString &request, db::Variant &value)> onGetValue;
    void addFunction(ReportFunction fn) { m_functions.push_back(std::move(fn)); }

    // Lays the report out, in two passes where the page count is shown (the
    // first counts the pages).
    const PreparedReport &prepare();
    const PreparedReport &prepared() const { return m_prepared; }

    int pageNumber() const { return m_pageNo; }
    int totalPages() const { return m_totalPages; }
    bool finalPass() const { return m_finalPass; }
    bool busy() const { return m_busy; }

    // Evaluates one expression in the current state (outside a run: the
    // datasets' current rows).
    db::Variant evaluateText(const QString &expression);

private:
    bool needsCountingPass() const;
    struct Run;
    friend struct Run;
    std::vector<ReportDataLink *> m_links;
    std::map<QString, db::Variant> m_globals;
    std::vector<ReportFunction> m_functions;
    PreparedReport m_prepared;
    int m_pageNo = 0;
    int m_totalPages = 0;
    bool m_finalPass = false;
    bool m_busy = false;
};

}  // namespace report
