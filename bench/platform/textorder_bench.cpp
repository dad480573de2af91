// The catalogue's text comparison (the collation of every text column): sorting 5,000 type names
// in plain ASCII (the one-pass path) and 5,000 German texts with umlauts and ß (the collator).
#include "platform/db/AccessText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> typeNames()
{
    // "RKE 400-3EC", "rka 250-4E'Ex", ...: series, size, poles and motor as the sample's types.
    const char* series[] = {"RKE", "rka", "RKN", "AXA", "TLS", "FWE", "fwa", "RKR"};
    const char* motors[] = {"-1EC", "-3EC", "-4E", "-4D", "-2E'Ex", ""};
    std::vector<std::string> out;
    for (int i = 0; out.size() < 5000; ++i)
        out.push_back(std::string(series[i % 8]) + " " + std::to_string(100 + (i * 37) % 900) + motors[i % 6]);
    return out;
}

std::vector<std::string> germanTexts()
{
    const char* words[] = {"Lüfter", "Gehäuse", "Außenläufer", "Rohrventilator", "Zubehör", "Schalldämpfer",
                           "Übergangsstück", "Ärger", "Straße", "ölbeständig", "Motor", "Drehzahl"};
    std::vector<std::string> out;
    for (int i = 0; out.size() < 5000; ++i)
        out.push_back(std::string(words[i % 12]) + " " + words[(i * 7) % 12] + " " + std::to_string(i % 97));
    return out;
}

void sortTexts(benchmark::State& state, const std::vector<std::string>& texts)
{
    for (auto _ : state) {
        std::vector<std::string> v = texts;
        std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
            return fs::db::compareTextNoCase(a.data(), int(a.size()), b.data(), int(b.size())) < 0;
        });
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_SortTypeNamesAscii(benchmark::State& state)
{
    sortTexts(state, typeNames());
}

void BM_SortGermanTexts(benchmark::State& state)
{
    sortTexts(state, germanTexts());
}

} // namespace

BENCHMARK(BM_SortTypeNamesAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGermanTexts)->Unit(benchmark::kMillisecond);
