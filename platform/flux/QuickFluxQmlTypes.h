#pragma once

/// Registers the QML module "QuickFlux" 1.1 (MiddlewareList, Middleware). Also runs as a start-up
/// routine of the application object; later calls do nothing.
void registerQuickFluxQmlTypes();
