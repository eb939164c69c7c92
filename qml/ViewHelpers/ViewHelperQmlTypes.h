#pragma once

namespace K7V
{
/// Registers the QML module "K7vViewHelpers" 1.0, the non-visual objects a view holds to reach live
/// data and devices (`LiveValue`, `PendingRequest`); runs once, later calls do nothing. The library
/// also registers it while the application object is built.
void registerViewHelperQmlTypes();
} // namespace K7V
