// Clicks and zipper noise while a host changes settings during play: rooms and
// garnishes switched, the drive stepped across its thresholds, every
// continuous control swept one host value per block. The measurement and the
// goals live in ChangeResidual.h, which the benchmark's figure printer shares.
#include "ChangeResidual.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace
{
    void expectWithinGoals (const std::vector<change_residual::Case>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto figures = change_residual::measure (c);
            EXPECT_LE (figures.residualDb, c.residualGoalDb);

            if (c.roughnessGoal > 0.0)
            {
                EXPECT_LE (figures.roughness, c.roughnessGoal);
            }
        }
    }
}

TEST (SoundWhileChanging, SwitchesDoNotClick)
{
    expectWithinGoals (change_residual::switches());
}

TEST (SoundWhileChanging, AutomatedControlsMoveWithoutZipperNoise)
{
    expectWithinGoals (change_residual::sweeps());
}
