#pragma once

// For tests that link the FTDI platform layer (directly or through the transports).

#include "FakeFtdiBackend.h"
#include "FtdiBackend.h"

#include <memory>

namespace TestSupport
{
/// Makes a fresh fake the back end every FTDI call of the process goes to, and returns it.
template <typename Fake_t = K7V::Ftdi::FakeFtdiBackend> std::shared_ptr<Fake_t> InstallFakeFtdi()
{
    auto pFake = std::make_shared<Fake_t>();
    K7V::Ftdi::FtdiBackend::Install(pFake);
    return pFake;
}

/// Puts the driver's own back end back and lets the fake go.
template <typename Fake_t> void RemoveFakeFtdi(std::shared_ptr<Fake_t> &pFake)
{
    K7V::Ftdi::FtdiBackend::Install(nullptr);
    pFake.reset();
}
} // namespace TestSupport
