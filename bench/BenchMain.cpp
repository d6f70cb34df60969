// The benchmarks' main: Google Benchmark's console output, then for every
// benchmark run at several ledger sizes its growth from the smallest to the
// largest size as an exponent (time ~ size^k: 0 is flat, 1 linear).
#include <benchmark/benchmark.h>
#ifdef GABROLIX_BENCH_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

class GrowthReporter : public benchmark::ConsoleReporter {
public:
    GrowthReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Of the repetitions' statistics only the median and the minimum are shown.
        std::vector<Run> shown;
        for (const Run& r : runs)
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median" || r.aggregate_name == "min")
                shown.push_back(r);
        ConsoleReporter::ReportRuns(shown);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            // The median when there are repetitions, else the one run.
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median")
                continue;
            if (!aggregate && r.repetitions > 1)
                continue;
            const std::string& args = r.run_name.args;
            const size_t slash = args.rfind('/');
            const std::string size = slash == std::string::npos ? args : args.substr(slash + 1);
            char* end = nullptr;
            const double n = std::strtod(size.c_str(), &end);
            if (size.empty() || *end != '\0' || n <= 0)
                continue;
            std::string family = r.run_name.function_name;
            if (slash != std::string::npos)
                family += '/' + args.substr(0, slash);
            m_times[family][n] = r.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const auto& [family, bySize] : m_times) {
            if (bySize.size() < 2)
                continue;
            if (!header) {
                std::printf("\n%-48s %12s %10s\n", "growth (smallest to largest size)", "time ratio", "exponent");
                header = true;
            }
            const auto& [n0, t0] = *bySize.begin();
            const auto& [n1, t1] = *bySize.rbegin();
            const double ratio = t0 > 0 ? t1 / t0 : 0;
            const double k = ratio > 0 ? std::log(ratio) / std::log(n1 / n0) : 0;
            std::printf("%-48s %11.2fx %10.2f\n", family.c_str(), ratio, k);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::map<double, double>> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt's collator (the Hungarian orders) wants an application object; screens a GUI one.
#ifdef GABROLIX_BENCH_WIDGETS
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
