#pragma once

/// Registration of the QML module "SortFilterProxyModel" 0.2. Each routine runs by itself while the
/// application object is constructed (its file hands it to Qt at static initialisation); each is
/// safe to call again, e.g. from a test without an application object.
namespace qqsfpm
{
void registerQQmlSortFilterProxyModelTypes();
void registerFiltersTypes();
void registerSorterTypes();
void registerProxyRoleTypes();

/// All four.
inline void registerAllTypes()
{
    registerQQmlSortFilterProxyModelTypes();
    registerFiltersTypes();
    registerSorterTypes();
    registerProxyRoleTypes();
}
} // namespace qqsfpm
