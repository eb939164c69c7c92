// Runs a fuzz target without libFuzzer: seeded random inputs of random lengths, plus every file
// named on the command line. Used by the test build so the targets are exercised on each run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    long iterations = 10000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        char *end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end && *end == '\0')
            iterations = n;
        else
            files.emplace_back(argv[i]);
    }
    for (const auto &path : files)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::mt19937 rng(12345);
    std::vector<uint8_t> buffer;
    for (long i = 0; i < iterations; ++i)
    {
        buffer.resize(rng() % 512);
        for (auto &b : buffer)
            b = static_cast<uint8_t>(rng());
        LLVMFuzzerTestOneInput(buffer.data(), buffer.size());
    }
    return 0;
}
