#pragma once

#include "Clock.h"

namespace K7V::Mivo
{
/// The time the transmitter devices go by: the in-range window and the age of RSSI readings.
using TransmitterClock = K7V::Clock;
using TransmitterClockTimer = K7V::ClockTimer;
} // namespace K7V::Mivo
