/*
 * Builds the data that row expressions evaluate against: a map of role values for one row,
 * published as context properties. The same map builder serves real rows and the empty placeholder
 * row.
 */
#include "ExpressionContext.h"

#include "QQmlSortFilterProxyModel.h"

#include <QQmlContext>
#include <QtQml/qqml.h>

namespace qqsfpm {

QVariantMap rowValues(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex)
{
    QVariantMap row;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        row.insert(QString::fromUtf8(it.value()),
                   sourceIndex.isValid() ? proxyModel.sourceData(sourceIndex, it.key()) : QVariant());
    // Inserted after the roles, so it replaces the value of a role that is itself named "index".
    row.insert(QStringLiteral("index"), sourceIndex.isValid() ? sourceIndex.row() : -1);
    return row;
}

void setRowContextProperties(QQmlContext &context, const QVariantMap &row)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        context.setContextProperty(it.key(), it.value());
    // Set last, so the whole row wins over a role named "model".
    context.setContextProperty(QStringLiteral("model"), row);
}

QQmlContext *createEmptyRowContext(QObject *owner, const QQmlSortFilterProxyModel &proxyModel)
{
    QQmlContext *parentContext = qmlContext(owner);
    if (!parentContext)
        return nullptr;
    auto *context = new QQmlContext(parentContext, owner);
    setRowContextProperties(*context, rowValues(proxyModel));
    return context;
}

} // namespace qqsfpm
