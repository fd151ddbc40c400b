#pragma once

#include <QString>
#include <QStringList>

// The rules of the master-data lists that need no window: which fields are a
// list's code and name, where its pictures live, how the next code is found
// and how a typed code or name is looked up. Each is tested by tables of cases.

struct TItemPrimaryFields {
    QString Code;  // empty: the list numbers nothing and checks no duplicates
    QString Name;  // empty: no pinyin code, no name check
};
// By the list's alias and class (comparisons without regard to case).
TItemPrimaryFields ItemPrimaryFields(const QString &alias, const QString &className);

// The alias a list opened under FormName takes: the form Name unless the
// class is "T" + FormName (then the designed alias stays: returns '').
QString ItemDataAliasOf(const QString &className, const QString &formName);

// The relative picture folder on the server's file store, with its "\".
QString ItemFileDirectory(const QString &alias);

// The table a duplicate is looked for in.
QString ItemDuplicateTable(const QString &alias);
// The statement that finds another row holding Text in the code field (exact)
// or the name field (any name containing it); IdenGuid is the row's own.
QString ItemDuplicateSQL(const TItemPrimaryFields &fields, const QString &table, bool nameField, const QString &text,
                         const QString &idenGuid);

// The statement of the highest code: "SELECT Max(code) FROM table" with the
// scope of the alias (hpCalcTypeBase is the new goods row's kind).
QString ItemMaxCodeSQL(const QString &codeField, const QString &table, const QString &alias,
                       const QString &hpCalcTypeBase);
// A maximum that is compared as a number: not empty, no leading "0", no ".",
// and a float.
bool ItemMaxIsNumeric(const QString &maximum);
// The same statement comparing the numeric codes as numbers.
QString ItemNumericMaxSQL(const QString &sql, const QString &codeField);
// The code after Maximum: its trailing run of digits plus one, padded to the
// run's width; '' when it ends in no digit or is empty.
QString ItemNextCode(const QString &maximum);

// The quick search's condition that hides stopped rows, '' when the
// dictionary has no StopUse row (stopTable is that row's Col_TableName).
QString ItemStopUseWhere(const QString &alias, const QString &stopTable);

// The memo field among the dataset's fields: the first "BZ_..." whose last
// two characters are "01" or do not begin with "0" or "1"; '' for none.
QString ItemMemoField(const QStringList &fieldNames);

// A user restricted to a warehouse type has rights on these lists only.
bool ItemListOpenToWarehouseUser(const QString &formName);
