// The patch tool's tests run on the tool's own core services.
#include "MenderTestSupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new mendertest::MenderCoreEnvironment);
  return RUN_ALL_TESTS();
}
