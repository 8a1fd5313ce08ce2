// The plug-in driven in process through its export (registGenerate and
// IGenerate::generate) over synthetic tables of 10, 100 and 1,000 columns,
// against a baseline that writes the very same bytes with one write(2).  The figure that matters is the ratio of the two, printed at the end
// together with the cost per column.
//
//   corvenda_bench [--benchmark_filter=...] [other Google Benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Synthetic.h"
#include "support/FakeHost.h"

namespace {

using corvenda_test::Column;
using corvenda_test::Host;
using corvenda_test::Table;

const std::vector<int> column_counts = {10, 100, 1000};

std::string make_output_root() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvenda-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern + "/";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One table of `columns` columns, its generator and the file it produces.
struct Case {
    Host host;
    Table table;
    tavrin::IGenerate* generator = nullptr;
    std::string path;
    std::string content;  // the file the plug-in writes

    Case(const std::string& root, int columns) : host(root) {
        table.name_ = "bench_table_" + std::to_string(columns);
        table.comment_ = "Synthetic table of " + std::to_string(columns) + " columns";
        for (int i = 0; i < columns; ++i) {
            const corvenda_bench::SyntheticColumn made = corvenda_bench::synthetic_column(i);
            Column column(made.name, made.type, made.type_name, made.comment);
            column.length_ = made.length;
            column.key_ = made.key;
            column.auto_increment_ = made.auto_increment;
            column.unsigned_ = made.is_unsigned;
            table.columns.push_back(column);
        }
        generator = registGenerate(&host);  // never freed, as for any host
        path = root + table.name_ + ".c";
        if (generator->generate(&table) != 0) {
            std::fprintf(stderr, "generate failed for %d columns\n", columns);
            std::exit(1);
        }
        content = read_file(path);
    }
};

std::map<int, std::unique_ptr<Case>>& cases() {
    static std::map<int, std::unique_ptr<Case>> all;
    return all;
}

Case& case_of(int columns) {
    static const std::string root = make_output_root();
    auto& slot = cases()[columns];
    if (!slot) slot = std::make_unique<Case>(root, columns);
    return *slot;
}

void report(benchmark::State& state, const Case& c, int columns) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(c.content.size()));
    state.counters["per_column"] =
        benchmark::Counter(columns, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["file_bytes"] = static_cast<double>(c.content.size());
}

void plugin(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    Case& c = case_of(columns);
    for (auto _ : state) {
        if (c.generator->generate(&c.table) != 0) {
            state.SkipWithError("generate returned -1");
            break;
        }
    }
    report(state, c, columns);
}

// The physical limit: the same file opened, written with one write(2), and
// closed.
void baseline(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    Case& c = case_of(columns);
    for (auto _ : state) {
        const int out = open(c.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || write(out, c.content.data(), c.content.size()) != static_cast<ssize_t>(c.content.size())) {
            state.SkipWithError("cannot write the output file");
            break;
        }
        close(out);
    }
    report(state, c, columns);
}

// Prints the runs as usual, then the ratio plug-in / baseline and the cost
// per column of every size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median of the repetitions counts.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& slot = seconds_[run.run_name.function_name];
            const int columns = std::atoi(run.run_name.args.c_str());
            if (median || !medians_.count(run.run_name.function_name + "/" + run.run_name.args)) slot[columns] = seconds;
            if (median) medians_.insert(run.run_name.function_name + "/" + run.run_name.args);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %14s %14s %8s %16s %16s\n", "columns", "plugin us", "baseline us", "ratio",
                    "plugin ns/col", "baseline ns/col");
        for (const int columns : column_counts) {
            const auto p = seconds_["plugin"].find(columns);
            const auto b = seconds_["baseline"].find(columns);
            if (p == seconds_["plugin"].end() || b == seconds_["baseline"].end()) continue;
            std::printf("%-8d %14.1f %14.1f %8.2f %16.1f %16.1f\n", columns, p->second * 1e6, b->second * 1e6,
                        p->second / b->second, p->second * 1e9 / columns, b->second * 1e9 / columns);
        }
        // Without the cost of the file itself (open, banner, close): what
        // one more column costs between the smallest and the largest table.
        const int low = column_counts.front();
        const int high = column_counts.back();
        auto& plugin = seconds_["plugin"];
        auto& baseline = seconds_["baseline"];
        if (plugin.count(low) && plugin.count(high) && baseline.count(low) && baseline.count(high)) {
            std::printf("one more column, %d to %d columns: plugin %.1f ns, baseline %.1f ns\n", low, high,
                        (plugin[high] - plugin[low]) * 1e9 / (high - low),
                        (baseline[high] - baseline[low]) * 1e9 / (high - low));
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::map<int, double>> seconds_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SOURCE_DATE_EPOCH", "1798761600", 1);  // the same bytes in every run
    for (const int columns : column_counts) {
        benchmark::RegisterBenchmark("plugin", plugin)->Arg(columns)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark("baseline", baseline)->Arg(columns)->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The output files are left for inspection only as long as the run.
    for (auto& entry : cases()) std::remove(entry.second->path.c_str());
    if (!cases().empty()) {
        std::string root = cases().begin()->second->host.output_dir_;
        root.pop_back();
        rmdir(root.c_str());
    }
    return 0;
}
