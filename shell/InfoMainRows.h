#pragma once

// Reading module and option rows for the main window's menus.

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/Field.h"
#include "shell/InfoMainFr.h"

#include <QStringList>
#include <QVariantMap>

namespace infomain {

inline QString text(const QVariantMap &row, const QString &column)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return {};
}

// "M" + the second-last "-"-separated part of a module key without its
// first four characters: the name of the report item of that module.
inline QString reportItemName(const QString &key)
{
    const QStringList parts = key.split(u'-');
    return parts.size() < 2 ? QString() : QStringLiteral("M") + parts.at(parts.size() - 2).mid(4);
}

// The module text in the session's language.
inline QString moduleText(const QVariantMap &row)
{
    QString shown;
    if (!MyLocale.Chinese)
        shown = text(row, QStringLiteral("Text") + QString::number(MyLocale.LangID));
    if (shown.isEmpty())
        shown = MyLocale.ChineseTrad ? ToTraditional(text(row, QStringLiteral("Text"))) : text(row, QStringLiteral("Text"));
    return shown;
}

inline bool optionOn(const QString &name)
{
    return IsTrueText(GetOptionStr(name).trimmed());
}

// The rows of a SELECT as column-to-text maps; none without a server.
inline QList<QVariantMap> openRows(const QString &sql)
{
    QList<QVariantMap> rows;
    if (!DefaultRemoteServer)
        return rows;
    TDataSetQm ds;
    OpenSQL(sql, &ds);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QVariantMap row;
        for (int i = 0; i < ds.FieldCount(); ++i)
            row.insert(ds.fieldAt(i).fieldName(), ds.fieldAt(i).asString());
        rows << row;
    }
    return rows;
}

} // namespace infomain
