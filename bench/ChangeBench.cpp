// Figures, not timings: how much each switch and each automated control of
// ChangeResidual.h is heard as clicks or zipper noise. Each case reports
// residual_dBFS and roughness (and its goals) and where the residual peaks; run e.g.
//     tavro_bench --benchmark_filter=Change
#include "ChangeResidual.h"

#include <benchmark/benchmark.h>

namespace tavro
{
    namespace
    {
        void registerCases (const std::vector<change_residual::Case>& cases, const char* group)
        {
            for (const auto& c : cases)
            {
                benchmark::RegisterBenchmark ((std::string ("Change/") + group + "/" + c.name).c_str(),
                                              [c] (benchmark::State& state) {
                    change_residual::Figures figures;

                    for (auto _ : state)
                        figures = change_residual::measure (c);

                    state.counters["residual_dBFS"] = figures.residualDb;
                    state.counters["residual_goal"] = c.residualGoalDb;
                    state.counters["roughness"] = figures.roughness;
                    state.counters["peak_at_s"] = figures.peakSeconds;

                    if (c.roughnessGoal > 0.0)
                        state.counters["roughness_goal"] = c.roughnessGoal;
                })->Iterations (1)
                    ->Unit (benchmark::kMillisecond);
            }
        }

        const bool registered = [] {
            registerCases (change_residual::switches(), "switch");
            registerCases (change_residual::sweeps(), "sweep");
            return true;
        }();
    }
}
