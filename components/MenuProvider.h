#pragma once

class QMenu;
class QString;

// The shared pop-up menus as a control asks for them. The menus act on grids,
// edits and date buttons, so a control reaches them through this interface
// and never includes the unit that builds them.
class IMenuProvider
{
public:
    virtual ~IMenuProvider() = default;
    // The menu of that name, made first when missing; nullptr when there is none.
    virtual QMenu *Menu(const QString &name) = 0;
};

// The provider the controls ask: the shared menus set themselves in every
// program that links them.
void SetMenuProvider(IMenuProvider *provider);
// The provider's menu of that name; nullptr without a provider or a menu.
QMenu *ProvidedMenu(const QString &name);
