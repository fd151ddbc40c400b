/*
 * Keeps the account options as text in a hash and converts them to number, float or flag at each
 * read. Writing and reading build the key through the same helper, so they meet whatever the
 * letter case.
 */
#include "core/QmSession.h"

#include "core/QmAccountOption.h"

namespace {

std::pair<QString, QString> optionKey(const QString &name, const QString &user)
{
    return {name.toLower(), user.toLower()};
}

}  // namespace

QString TQmSession::OptionText(const QString &name, const QString &user, const QString &fallback) const
{
    // The fallback stands in for a missing entry only; an option stored as empty text comes back
    // empty.
    const auto it = m_options.constFind(optionKey(name, user));
    return it == m_options.cend() ? fallback : *it;
}

int TQmSession::OptionInt(const QString &name, const QString &user, int fallback) const
{
    const auto it = m_options.constFind(optionKey(name, user));
    return it == m_options.cend() ? fallback : qmoption::toInt(*it, fallback);
}

double TQmSession::OptionFloat(const QString &name, const QString &user, double fallback) const
{
    const auto it = m_options.constFind(optionKey(name, user));
    return it == m_options.cend() ? fallback : qmoption::toFloat(*it, fallback);
}

bool TQmSession::OptionBool(const QString &name, const QString &user, bool fallback) const
{
    const auto it = m_options.constFind(optionKey(name, user));
    return it == m_options.cend() ? fallback : qmoption::toBool(*it, fallback);
}

void TQmSession::SetOptionText(const QString &name, const QString &user, const QString &value)
{
    m_options.insert(optionKey(name, user), value);
}

// Callers share one instance made at the first call; its Services pointer is null, so test it
// before use.
const TQmSessionRef &EmptySession()
{
    static const TQmSessionRef empty = std::make_shared<const TQmSession>();
    return empty;
}
