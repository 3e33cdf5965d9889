// One pruning round of the image database, Load + Prune + Save, on real files:
// the default catalogue size with the default count limit, and a large catalogue
// with the limits off (sorted, and stored in reverse so the sort has to work).
//
// Runs with a private HOME and XDG folders below TMPDIR, so it never touches the
// user's settings or pictures.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/CSettingsStore.h"
#include "database/CImageDatabase.h"
#include "database/OfferedListLimit.h"

namespace {

std::string g_root;

enum class Order { OldestFirst, NewestFirst };

struct Fixture {
    std::string folder;
    std::string catalogue;
    std::string catalogueText;
};

// `count` pictures of 300 bytes and their catalogue in a fresh folder.
Fixture MakeFixture(int count, Order order)
{
    static int serial = 0;
    Fixture fixture;
    fixture.folder = g_root + "/pictures" + std::to_string(++serial);
    std::filesystem::create_directories(fixture.folder);
    fixture.catalogue = fixture.folder + "/pic_info.xml";
    const std::string bytes(300, 'x');
    std::string entries;
    for (int k = 0; k < count; ++k) {
        const int i = order == Order::OldestFirst ? k : count - 1 - k;
        const std::string name = "2004_picture" + std::to_string(i) + ".jpg";
        std::ofstream(fixture.folder + "/" + name, std::ios::binary) << bytes;
        entries += "<ENTRY d=\"Picture number " + std::to_string(i) + " from the race in M\xFCnchen\" f=\"300\" ft=\""
                   + std::to_string(1090000000 + i * 3600) + "\" l=\"http://pictures.zandoro.example/bss/2004/picture"
                   + std::to_string(i) + ".jpg\" n=\"" + fixture.folder + "/" + name + "\"/>";
    }
    fixture.catalogueText = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>" + entries + "</DATABASE>";
    return fixture;
}

void WriteCatalogue(const Fixture& fixture)
{
    std::ofstream(fixture.catalogue, std::ios::binary | std::ios::trunc) << fixture.catalogueText;
}

void Round(const Fixture& fixture)
{
    database::CImageDatabase catalogue;
    catalogue.Load(fixture.catalogue);
    benchmark::DoNotOptimize(catalogue.Prune());
}

// 400 entries, count limit 100: each round deletes 300 pictures, which are put
// back (untimed) before the next.
void BM_Round400CountLimit(benchmark::State& state)
{
    app::CSettingsStore::WriteProfileInt("CPropertyPageImages", "bCheckDatabaseRestricted", 1);
    const Fixture fixture = MakeFixture(400, Order::OldestFirst);
    const std::string bytes(300, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        WriteCatalogue(fixture);
        for (int i = 0; i < 300; ++i)
            std::ofstream(fixture.folder + "/2004_picture" + std::to_string(i) + ".jpg", std::ios::binary) << bytes;
        state.ResumeTiming();
        Round(fixture);
    }
}

void BM_Round10000LimitsOff(benchmark::State& state)
{
    app::CSettingsStore::WriteProfileInt("CPropertyPageImages", "bCheckDatabaseRestricted", 0);
    const Fixture fixture = MakeFixture(10000, state.range(0) == 0 ? Order::OldestFirst : Order::NewestFirst);
    for (auto _ : state) {
        state.PauseTiming();
        WriteCatalogue(fixture);
        state.ResumeTiming();
        Round(fixture);
    }
    state.SetLabel(state.range(0) == 0 ? "stored oldest first" : "stored newest first");
}

// Crafted catalogues of about 4 MB (the shapes a hostile file takes to make the
// work grow faster than its size), with a count limit of 100.
enum class Hostile {
    // One entry with some 330,000 attributes.
    ManyAttributes,
    // Some 45,000 entries that all name the same picture, stored newest first.
    ManyEntries,
    // One entry with some 400,000 empty children.
    ManyChildren,
};

constexpr std::size_t kHostileBytes = std::size_t{4} << 20;

Fixture MakeHostileFixture(Hostile shape)
{
    Fixture fixture = MakeFixture(1, Order::OldestFirst);
    const std::string picture = fixture.folder + "/2004_picture0.jpg";
    std::string body;
    switch (shape) {
    case Hostile::ManyAttributes:
        body = "<ENTRY f=\"300\" ft=\"1090000000\" n=\"" + picture + "\"";
        for (int i = 0; body.size() < kHostileBytes; ++i)
            body += " a" + std::to_string(i) + "=\"1\"";
        body += "/>";
        break;
    case Hostile::ManyEntries:
        for (long i = 0; body.size() < kHostileBytes; ++i)
            body += "<ENTRY f=\"300\" ft=\"" + std::to_string(2000000000 - i) + "\" n=\"" + picture + "\"/>";
        break;
    case Hostile::ManyChildren:
        body = "<ENTRY f=\"300\" ft=\"1090000000\" n=\"" + picture + "\">";
        while (body.size() < kHostileBytes)
            body += "<X/>";
        body += "</ENTRY>";
        break;
    }
    fixture.catalogueText = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>" + body + "</DATABASE>";
    return fixture;
}

void BM_RoundHostile4MB(benchmark::State& state)
{
    app::CSettingsStore::WriteProfileInt("CPropertyPageImages", "bCheckDatabaseRestricted", 1);
    const auto shape = static_cast<Hostile>(state.range(0));
    const Fixture fixture = MakeHostileFixture(shape);
    for (auto _ : state) {
        state.PauseTiming();
        WriteCatalogue(fixture);
        state.ResumeTiming();
        Round(fixture);
    }
    const char* labels[] = {"one entry, 330,000 attributes", "45,000 entries, one picture",
                            "one entry, 400,000 children"};
    state.SetLabel(labels[state.range(0)]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fixture.catalogueText.size()));
}

// The age cut of a long offered list (14 days), every other picture too old.
void BM_OfferedListAgeCut(benchmark::State& state)
{
    constexpr long long kNow = 1100000000;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<util::xml::XML2_Element>> items;
    for (std::size_t i = 0; i < count; ++i) {
        auto item = std::make_unique<util::xml::XML2_Element>("JPG");
        item->setAttribute("ft", static_cast<long>(kNow - (i % 2 == 0 ? 1 : 30) * 86400));
        items.push_back(std::move(item));
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<util::xml::XML2_Element*> offered;
        for (const auto& item : items)
            offered.push_back(item.get());
        state.ResumeTiming();
        database::LimitOfferedList(database::DatabaseLimit::Age(14), kNow, offered);
        benchmark::DoNotOptimize(offered.data());
    }
}

BENCHMARK(BM_Round400CountLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfferedListAgeCut)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundHostile4MB)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round10000LimitsOff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/zandoro-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return 3;
    g_root = pattern;
    setenv("HOME", g_root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_root + "/cache").c_str(), 1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    return 0;
}
