#pragma once

// The parts of the T-SQL front end shared by its files: tokens, the tree of
// parentheses and CASE blocks, and the rewriting of one nesting level.

#include "server/sql/SqlTranslator.h"

#include <QSet>
#include <QString>

#include <vector>

namespace sql::syntax {

enum class Tk { Ident, Quoted, String, Number, Param, Variable, Global, Op, LParen, RParen, Comma, Semicolon, Dot };

struct Token {
    Tk kind = Tk::Op;
    QString text;   // identifiers unquoted, strings without quotes and with '' undone
    int pos = 0;    // 1-based
    int param = -1; // Param: index in the batch
    bool newline = false;  // a line break precedes it
    bool national = false; // String: written N'...'
};

// A node of the tree: a token, or a group (parentheses, a call, a CASE block).
struct Node {
    Token tok;
    bool group = false;
    bool caseBlock = false;
    QString prefix;  // a call: function name before '('
    std::vector<Node> kids;
    ValueKind kind = ValueKind::Unknown;
    bool kindKnown = false;
};

struct Context {
    const SchemaInfo &schema;
    QHash<QString, QString> variableTypes;  // declared in this batch
    bool outermost = true;
    QStringList *hints = nullptr;
    // The columns the derived tables of a query name, with their hints, and
    // the hints of the derived table a bare outer "*" reads: a column
    // computed inside keeps its type when the outer level only passes it on.
    QHash<QString, QString> derivedTypes;
    QStringList starHints;
    // SET ANSI_NULLS OFF: "= NULL" and "<> NULL" ask whether a value is
    // NULL; SET ANSI_WARNINGS OFF: a division by zero is NULL. From the SET
    // on to the end of the batch.
    bool ansiNullsOff = false;
    bool ansiWarningsOff = false;
    // The table the batch inserted into last: @@IDENTITY reads its identity.
    QString lastInsertTable;
    // The identity columns of the tables the batch created, by their lower
    // case names (#t and @t too): the schema knows them only after the batch.
    QHash<QString, QString> batchIdentityColumns;
    // The declared types of the columns of the tables the batch created (#t,
    // @t), by their lower-case names, '' where two tables disagree: the
    // schema knows them only after the batch.
    QHash<QString, QString> batchColumnTypes;
    // The tables the batch created whose identity takes the values an INSERT
    // names (SET IDENTITY_INSERT t ON), lower case.
    QSet<QString> identityInsert;
    // Table variables declared in this batch (lower case, without '@').
    QSet<QString> tableVariables;
    // The statement defines a view, trigger or procedure, whose text keeps
    // no values of the batch.
    bool definition = false;
    // The level about to be rewritten is the operation of whole numbers a
    // range check was just put around: it is not checked again.
    bool rangeChecked = false;
    int hiddenVariables = 0;
    // The WHILE loops around the statement: where each goes round again, and
    // its jumps out (BREAK, the test) waiting for the statement after it.
    struct Loop {
        int top = 0;
        std::vector<size_t> exits;
    };
    std::vector<Loop> loops;
    // The batch's labels (lower case) and the statements they name, and the
    // GOTO jumps waiting for theirs: a label may follow its GOTO.
    QHash<QString, int> labels;
    std::vector<std::pair<size_t, Token>> gotos;
};

[[noreturn]] void fail(const QString &what, int pos);
std::vector<Token> tokenize(const QString &s, int *paramCount);
bool isWord(const Token &t, const char *w);
Token tokenAt(Tk kind, const QString &text, int pos);
bool isKeyword(const Token &t);
// "name:" at i, a label of the batch.
bool isLabelAt(const std::vector<Token> &toks, size_t i, size_t to);
Node synth(Tk kind, const QString &text);
Node word(const QString &text);
// A call of `prefix`, or a parenthesised group when it is empty.
Node groupOf(const QString &prefix, std::vector<Node> kids, ValueKind kind = ValueKind::Unknown);
std::vector<Node> buildTree(const std::vector<Token> &toks, size_t &i, bool inParen, bool inCase);

// A subquery that stands as a value fails, as on SQL Server, where it finds
// more than one row.
void guardSubqueryValue(Node &sub);
// Rewrites one level (and the levels inside it) for SQLite.
void processLevel(std::vector<Node> &nodes, Context &cx, bool outermost);
bool endsSelectList(const Node &n);
QString typeText(const std::vector<Node> &nodes, size_t from, size_t to);
std::vector<std::vector<Node>> splitArgs(const std::vector<Node> &kids);
// The declared type a select item stands for, as a column of the answer.
QString typeHintOfItem(const std::vector<Node> &item, const Context &cx);
// The type SQL Server gives a number expression ("int", "bigint",
// "decimal(p,s)", "money", "float"); empty where a part of it is no number or
// of no known type.
QString numberTypeOf(const std::vector<Node> &expr, const Context &cx);
// The names of the columns of a select list (the level from its SELECT on):
// an alias, or a column's own name; empty when one has neither.
QStringList selectListNames(const std::vector<Node> &select);
// PIVOT and UNPIVOT of a derived table as a grouped query and a union.
void rewritePivots(std::vector<Node> &nodes);
// A recursive common table of a WITH stops after SQL Server's 100 levels or
// its OPTION (MAXRECURSION n).
void limitRecursion(std::vector<Node> &nodes);
// Converts the text literals of a union's column whose other branches are
// numbers.
void convertUnionTexts(std::vector<Node> &nodes, const Context &cx);
// Converts the text branches of a CASE whose other branches are numbers.
void convertCaseTexts(std::vector<Node> &caseKids, const Context &cx);
// The declared type of a column by its name: the account set's, or that of a
// table the batch created; empty when unknown or when they disagree in kind.
QString declaredColumnType(const Context &cx, const QString &name);
bool compoundSelectList(const std::vector<Node> &nodes, const Context &cx, QStringList *names, QStringList *hints);
void collectDerived(const std::vector<Node> &nodes, Context &cx, bool top);
void rewriteSelectList(std::vector<Node> &nodes, size_t from, size_t to, Context &cx, bool collectHints);
// The first top-level word w in [from, end); end when there is none.
size_t findWord(const std::vector<Node> &nodes, size_t from, size_t end, const char *w);
void emitNodes(const std::vector<Node> &nodes, QString &out, std::vector<Bind> &binds);
Node identityOfLastInsert(const Context &cx);
// The identity column of a table of the schema or of one the batch created.
QString identityColumnOf(const Context &cx, const QString &table);
bool startsStatement(const Token &t);
// startsStatement, or a cursor's OPEN, FETCH, CLOSE or DEALLOCATE at i.
bool startsStatementAt(const std::vector<Token> &toks, size_t i, size_t to);
// The statements of cursors (and the refusal of WHERE CURRENT OF); false
// for any other statement.
bool translateCursorStatement(const std::vector<Token> &t, Context &cx, Batch &batch);
// Words that steer a batch: they end the statement before them.
bool isControlWord(const Token &t);
size_t statementEnd(const std::vector<Token> &toks, size_t from, size_t to);
void translateStatement(std::vector<Token> t, Context &cx, Batch &batch);
// Translates the statements of [from, to) one by one, each of them run only
// where all the conditions hold.
void translateBlock(const std::vector<Token> &toks, size_t from, size_t to, Context &cx, Batch &batch,
                    const QStringList &conditions);
// GROUP BY … WITH ROLLUP, which SQLite lacks, as one query per level of grouping.
bool hasRollup(const std::vector<Token> &t);
std::vector<Token> rewriteRollup(const std::vector<Token> &t);
// The items of [from, to) between the commas of its own level.
std::vector<std::pair<size_t, size_t>> splitAtCommas(const std::vector<Token> &t, size_t from, size_t to);

// The closing parenthesis of the one opening at `open`, before `end`; fails
// with "missing ')'" when there is none.
size_t closingParen(const std::vector<Token> &t, size_t open, size_t end);
// A column named alone or with its table.
bool isColumnRef(const std::vector<Token> &t, std::pair<size_t, size_t> r);
// The outer joins `a.x *= b.y` and `a.x =* b.y` of a WHERE, which SQLite
// lacks, as LEFT JOINs.
bool hasOldOuterJoin(const std::vector<Token> &t);
std::vector<Token> rewriteOldOuterJoins(const std::vector<Token> &t, const SchemaInfo &schema);
// A subquery's rows joined into one text by FOR XML PATH(''), which SQLite
// lacks, as the concatenation of its rows.
bool hasXmlPath(const std::vector<Token> &t);
std::vector<Token> rewriteXmlPath(std::vector<Token> t);

}  // namespace sql::syntax
