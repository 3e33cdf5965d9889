// Reading and writing a catalogue-shaped document: one ENTRY per picture with its
// description, size, time, address and file path, as the image folder holds it.
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "util/XML2_Element.h"
#include "util/XML2_Reader.h"
#include "util/XML2_Writer.h"

namespace {

using util::xml::XML2_Element;

// Builds a DATABASE root with `entries` ENTRY children, each carrying d, f, ft, l and n, with
// numbers and names varied by the index.
std::unique_ptr<XML2_Element> Catalogue(int entries)
{
    auto root = std::make_unique<XML2_Element>("DATABASE");
    for (int i = 0; i < entries; ++i) {
        XML2_Element* entry = root->addChild(std::make_unique<XML2_Element>("ENTRY"));
        // Besides plain text, the description holds an ampersand and a byte above 127.
        entry->setAttribute("d", "Grand Prix M\xFCnchen, Boxenstopp & Reifenwechsel Nr. " + std::to_string(i));
        entry->setAttribute("f", 150000 + i);
        entry->setAttribute("ft", 1700000000 + i);
        entry->setAttribute("l", "http://pictures.zandoro.example/bss/pic" + std::to_string(i) + ".jpg");
        entry->setAttribute("n", "/home/user/.local/share/ZandoroSaverPix/pic" + std::to_string(i) + ".jpg");
    }
    return root;
}

std::string Written(const XML2_Element& root)
{
    std::ostringstream out;
    util::xml::XML2_Writer(&out).writeDocument(root);
    return out.str();
}

void BM_ParseCatalogue(benchmark::State& state)
{
    // The document is written once, before timing starts, so each iteration times only the parse.
    const std::string document = Written(*Catalogue(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto root = util::xml::XML2_Reader().parse(document.data(), document.size());
        benchmark::DoNotOptimize(root.get());
    }
    // Reports throughput as iterations times document size; for example, 1000 parses of a
    // 200000-byte document count as 200000000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_ParseCatalogue)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteCatalogue(benchmark::State& state)
{
    // The tree is built once. Each iteration times the write into a fresh ostringstream plus the
    // copy out through str().
    const auto root = Catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string document = Written(*root);
        benchmark::DoNotOptimize(document.data());
    }
}
BENCHMARK(BM_WriteCatalogue)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}

// Supplies main, which reads the benchmark flags and runs both benchmarks at 100, 1000 and 10000
// entries.
BENCHMARK_MAIN();
