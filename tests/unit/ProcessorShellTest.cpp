/*
 * Checks the name that a newly constructed processor reports.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, ReportsItsName)
{
    TavroAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "The Tavro");
}
