/*
 * Holds the back end the FT_* calls run on: an installed one wins, otherwise a shared libftdi1
 * one.
 */
#include "FtdiBackend.h"

#include "LibFtdiBackend.h"

#include <mutex>

namespace K7V::Ftdi
{
namespace
{
std::mutex g_backendMutex;
std::shared_ptr<FtdiBackend> g_installed;

std::shared_ptr<FtdiBackend> LibFtdi()
{
    // Built on the first call that finds nothing installed, and once even when threads race here.
    static const std::shared_ptr<FtdiBackend> backend = std::make_shared<LibFtdiBackend>();
    return backend;
}
} // namespace

FtdiBackend::~FtdiBackend() = default;

std::shared_ptr<FtdiBackend> FtdiBackend::Current()
{
    {
        std::lock_guard lock(g_backendMutex);
        if (g_installed)
            return g_installed;
    }
    return LibFtdi();
}

void FtdiBackend::Install(std::shared_ptr<FtdiBackend> backend)
{
    std::lock_guard lock(g_backendMutex);
    g_installed = std::move(backend);
}
} // namespace K7V::Ftdi
