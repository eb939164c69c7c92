#pragma once

namespace K7V
{
/// Registers the QML module "K7vMeters" 1.0, the painted meters (`LedColumn`, `BarRow`, `LevelBar`,
/// `MeterAxis`); runs once, later calls do nothing. The library also registers it while the
/// application object is built.
void registerMeterQmlTypes();
} // namespace K7V
