#include "app/openers.h"

namespace kuta::app {

namespace {
std::function<void(const QString&)>& runObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
} // namespace

void OpenerRegistry::setRunObserver(std::function<void(const QString& name)> observer)
{
    runObserver() = std::move(observer);
}

void OpenerRegistry::set(const QString& name, Opener opener)
{
    if (opener)
        openers_.insert(name, std::move(opener));
    else
        openers_.remove(name);
}

bool OpenerRegistry::has(const QString& name) const
{
    return openers_.contains(name);
}

bool OpenerRegistry::run(const QString& name, Host& host) const
{
    const auto it = openers_.constFind(name);
    if (it == openers_.constEnd())
        return false;
    if (runObserver())
        runObserver()(name);
    // A copy: the opener may replace its own registration while it runs.
    const Opener opener = it.value();
    opener(host);
    return true;
}

QStringList OpenerRegistry::names() const
{
    QStringList list = openers_.keys();
    list.sort();
    return list;
}

} // namespace kuta::app

namespace kuta::app {

const QStringList& namesNotBuiltYet()
{
    // Every name the windows and panes name is built.
    static const QStringList names;
    return names;
}

} // namespace kuta::app
