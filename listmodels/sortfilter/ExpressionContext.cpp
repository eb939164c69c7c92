#include "ExpressionContext.h"

#include "QQmlSortFilterProxyModel.h"

#include <QQmlContext>
#include <QtQml/qqml.h>

namespace qqsfpm {

QVariantMap emptyRowValues(const QQmlSortFilterProxyModel &proxyModel)
{
    QVariantMap row;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (const QByteArray &role : roles)
        row.insert(QString::fromUtf8(role), QVariant());
    row.insert(QStringLiteral("index"), -1);
    return row;
}

QQmlContext *createEmptyRowContext(QObject *owner, const QQmlSortFilterProxyModel &proxyModel)
{
    QQmlContext *parentContext = qmlContext(owner);
    if (!parentContext)
        return nullptr;
    auto *context = new QQmlContext(parentContext, owner);
    const QVariantMap row = emptyRowValues(proxyModel);
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        context->setContextProperty(it.key(), it.value());
    context->setContextProperty(QStringLiteral("model"), row);
    return context;
}

} // namespace qqsfpm
