#pragma once

namespace K7V
{
/// Registers the QML module "K7vMeters" 1.0 (`LedColumn`, `BarRow`, `LevelBar`, `MeterAxis`,
/// `LiveValue`, and the views' `PendingRequest`); runs once, later calls do nothing. The library also registers it while the
/// application object is built.
void registerMeterQmlTypes();
} // namespace K7V
