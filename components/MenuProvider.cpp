/*
 * Passes menu requests to the one registered provider; registering again replaces the former one.
 */
#include "components/MenuProvider.h"

namespace {

IMenuProvider *provider = nullptr;

}  // namespace

void SetMenuProvider(IMenuProvider *p)
{
    provider = p;
}

QMenu *ProvidedMenu(const QString &name)
{
    return provider ? provider->Menu(name) : nullptr;
}
