// Runs the Qt Quick Test files of qml/ with a list model and its live-object vault published as
// the context properties "vaultModel" and "liveDataVault".

#include "QSListModel.h"
#include "UiModelObjectVault.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class VaultSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_model = std::make_unique<QSListModel>(QStringLiteral("modelUuid"), nullptr);
        m_model->append({{"modelUuid", "a"}, {"name", QVariantMap{{"value", "Lead vocal"}}}});
        m_model->append({{"modelUuid", "b"}, {"name", QVariantMap{{"value", "Guitar"}}}});
        auto *vault = new K7V::UiModelObjectVault(m_model.get(), {"modelUuid", "name"}, "modelUuid");
        QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
        engine->rootContext()->setContextProperty("vaultModel", m_model.get());
        engine->rootContext()->setContextProperty("liveDataVault", vault);
    }

    void cleanupTestCase() { m_model.reset(); }

private:
    std::unique_ptr<QSListModel> m_model;
};

QUICK_TEST_MAIN_WITH_SETUP(stores_vault, VaultSetup)

#include "quick_vault_main.moc"
