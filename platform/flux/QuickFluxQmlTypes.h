#pragma once

/// Registers the QML module "QuickFlux" 1.1 (MiddlewareList, Middleware). Also runs as a start-up
/// routine of the application object; safe to call again, from any thread.
void registerQuickFluxQmlTypes();
