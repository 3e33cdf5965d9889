// Naming an offered picture, the work the picture update does for every address
// of a list under its lock: an ordinary address, and hostile ones made of the
// pattern that the name rule takes out again and again, at the longest address
// the fetcher accepts and far beyond it (refused before any naming work).
#include <string>

#include <benchmark/benchmark.h>

#include "online/PictureNames.h"

namespace {

// "/a.jpg" nested ("/a/a/a.jpg.jpg.jpg") so that every removal makes a new
// occurrence, ending in the file name "a.jpg".
std::string HostileAddress(std::size_t length)
{
    const std::string base = "http://pictures.zandoro.example/bss/d";
    const std::size_t depth = (length - base.size() - 12) / 6;
    std::string address = base;
    for (std::size_t i = 0; i < depth; ++i)
        address += "/a";
    address += "/a.jpg";
    for (std::size_t i = 0; i < depth; ++i)
        address += ".jpg";
    return address + "/a.jpg";
}

void BM_LocalPictureName(benchmark::State& state, const std::string& address)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(online::LocalPictureName(address));
    state.SetLabel(std::to_string(address.size()) + " bytes");
}

}

BENCHMARK_CAPTURE(BM_LocalPictureName, Ordinary, std::string("http://pictures.zandoro.example/bss/2004/abc.jpg"));
BENCHMARK_CAPTURE(BM_LocalPictureName, Hostile2048, HostileAddress(online::kMaxPictureAddressLength));
BENCHMARK_CAPTURE(BM_LocalPictureName, HostileRepeats2048, [] {
    std::string address = "http://h/bss/";
    while (address.size() + 6 <= online::kMaxPictureAddressLength)
        address += "/x.jpg";
    return address;
}());
BENCHMARK_CAPTURE(BM_LocalPictureName, Hostile1200K, HostileAddress(1200000));

BENCHMARK_MAIN();
