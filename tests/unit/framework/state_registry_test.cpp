/*
 * Stores values in a StateRegistry by type and reads them back. manage must come before get and
 * may run once per type; breaking either rule ends the process with code 101, which the death
 * tests observe. try_get is the lookup that tolerates absence.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/state.hpp"

namespace {

struct Gateway {
    // This text identifies the type in the registry's fatal messages, which the death tests below
    // match.
    static constexpr std::string_view state_name = "tovin_desktop::Gateway";
    int value = 0;
};

struct PendingTarget {
    static constexpr std::string_view state_name = "tovin_desktop::notifications::PendingTarget";
    std::string target;
};

TEST(StateRegistry, LooksUpEachTypeItsOwnValue) {
    framework::StateRegistry registry;
    registry.manage<Gateway>(Gateway{7});
    registry.manage<PendingTarget>();

    EXPECT_EQ(registry.get<Gateway>().value, 7);
    // Both lookups must give the same object, not a copy, so that the change made through get
    // below is visible through try_get.
    EXPECT_EQ(&registry.get<Gateway>(), registry.try_get<Gateway>());
    registry.get<PendingTarget>().target = "x";
    EXPECT_EQ(registry.try_get<PendingTarget>()->target, "x");
}

TEST(StateRegistry, TryGetOfAnUnmanagedTypeIsEmpty) {
    framework::StateRegistry registry;
    registry.manage<Gateway>();
    // Another type is already managed, so the empty result depends on the type asked for and not
    // on an empty registry.
    EXPECT_EQ(registry.try_get<PendingTarget>(), nullptr);
}

using StateRegistryDeathTest = ::testing::Test;

TEST_F(StateRegistryDeathTest, GetBeforeManageIsFatal) {
    framework::StateRegistry registry;
    EXPECT_EXIT(registry.get<Gateway>(), ::testing::ExitedWithCode(101),
                "state\\(\\) called before manage\\(\\) for tovin_desktop::Gateway");
}

TEST_F(StateRegistryDeathTest, ManagingATypeTwiceIsFatal) {
    framework::StateRegistry registry;
    registry.manage<PendingTarget>();
    EXPECT_EXIT(registry.manage<PendingTarget>(), ::testing::ExitedWithCode(101),
                "state managed twice for tovin_desktop::notifications::PendingTarget");
}

}  // namespace
