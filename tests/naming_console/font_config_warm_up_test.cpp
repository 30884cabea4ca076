// The font configuration's warm-up thread is joined however it ends:
// waited for (once or again) or only destroyed.
#include "naming/console/font_config_warm_up.hpp"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

using namespace quorvel::naming::console;

TEST(FontConfigWarmUp, JoinedWhenWaitedForAndWhenOnlyDestroyed) {
    {
        FontConfigWarmUp warmUp;
        warmUp.wait();
        warmUp.wait();
        EXPECT_NE(FcConfigGetCurrent(), nullptr);
    }
    { const FontConfigWarmUp destroyedOnly; }
}
