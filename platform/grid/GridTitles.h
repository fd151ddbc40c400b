#pragma once

#include <QString>

#include <functional>

namespace grid {

// How every grid shows its column titles: the character mapping of the
// user's language (traditional Chinese from the simplified design texts);
// unset, a title shows as given.
void setTitleMapping(std::function<QString(const QString &)> mapping);

}  // namespace grid
