/*
 * Parses Google Test's own flags first, then sets up the shared test environment with what
 * remains, and runs the tests.
 */
#include "support/test_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TTestEnvironment::Init(argc, argv);
    return RUN_ALL_TESTS();
}
