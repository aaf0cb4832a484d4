// Lights submitted into the renderer's frame light block: what a submission
// copies, and which lights the block takes.
#include <gtest/gtest.h>

#include "Light.h"
#include "UserMeshRecorder.h"

namespace {

using LightTest = RecordedRendererTest;

TEST_F(LightTest, SubmittingCopiesTheLightWithItsPositionAndForwardAxis) {
  LightClass* light = renderer.gfxCreateLight(LIGHT_SPOT);
  ASSERT_TRUE(light);
  LightData* data = nullptr;
  // GetData fills the pointer and also returns the address it was given, which is what lets the
  // view test below chain GetData(&data)[0]->range in one expression.
  EXPECT_EQ(&data, light->GetData(&data));
  EXPECT_EQ(LIGHT_SPOT, data->type);
  EXPECT_EQ(0.0f, data->range) << "all else starts zero";
  data->range = 40;
  data->diffuse[1] = 0.5f;
  data->outerSpotAngle = 30;
  renderer.gfxBeginScene();
  VectorClass at = {1, 2, 3};
  // The rows differ in x (0, 0.6 and 1), so a direction taken from the wrong row shows at once.
  // The middle row has length 1, so normalizing would not change it.
  MatrixClass turned = {{{0, 0, 1}, {0.6f, 0.8f, 0}, {1, 0, 0}}};
  light->SubmitAt(&at, &turned);
  ASSERT_EQ(1, renderer.GetFrameLightCount());
  const LightData* stored = renderer.GetFrameLight(0);
  EXPECT_EQ(LIGHT_SPOT, stored->type);
  EXPECT_EQ(0.5f, stored->diffuse[1]);
  EXPECT_EQ(30, stored->outerSpotAngle);
  EXPECT_EQ(2.0f, stored->position[1]);
  EXPECT_EQ(0.6f, stored->direction[0]) << "the forward row";
  EXPECT_EQ(0.8f, stored->direction[1]);
  EXPECT_FLOAT_EQ(1.0f / 40, stored->reciprocalRange);

  // The block holds a copy: later changes reach only the next submission.
  data->diffuse[1] = 1.0f;
  VectorClass next = {7, 0, 0};
  // No orientation is passed here, so the second entry can get its direction of 0.6 only from what
  // the earlier SubmitAt left in the light.
  light->SubmitAtPosition(&next);
  ASSERT_EQ(2, renderer.GetFrameLightCount());
  EXPECT_EQ(0.5f, renderer.GetFrameLight(0)->diffuse[1]);
  EXPECT_EQ(7.0f, renderer.GetFrameLight(1)->position[0]);
  EXPECT_EQ(0.6f, renderer.GetFrameLight(1)->direction[0]) << "the direction stays";
  renderer.gfxEndScene();
  renderer.gfxReleaseLight(&light);
  EXPECT_EQ(nullptr, light);
  // A null address must be accepted as well as the address of a light.
  renderer.gfxReleaseLight(nullptr);
}

TEST_F(LightTest, DirectionalLightsAreKeptUntilTheBlockIsFull) {
  LightClass* sun = renderer.gfxCreateLight(LIGHT_DIRECTIONAL);
  renderer.gfxBeginScene();
  // Two submissions more than the block holds: the surplus is dropped, and the count stops at
  // three instead of running on to five.
  for (int i = 0; i < 5; ++i) sun->Submit();
  EXPECT_EQ(3, renderer.GetFrameLightCount()) << "a block of three";
  EXPECT_EQ(0.0f, renderer.GetFrameLight(0)->reciprocalRange) << "directional lights have no range";
  renderer.gfxClearLights();
  EXPECT_EQ(0, renderer.GetFrameLightCount());
  sun->Submit();
  EXPECT_EQ(1, renderer.GetFrameLightCount()) << "room again after the block is emptied";
  // Clearing the scene lists empties the light block too, just as gfxClearLights does.
  renderer.gfxClearSceneLists();
  EXPECT_EQ(0, renderer.GetFrameLightCount());
  renderer.gfxEndScene();
  renderer.gfxReleaseLight(&sun);
}

TEST_F(LightTest, ALocalLightWhoseReachLiesOutsideTheViewIsDropped) {
  LookAlongY();
  struct Case {
    int type;
    float y;
    bool kept;
  } cases[] = {{LIGHT_POINT, -100, false}, {LIGHT_POINT, -40, true}, {LIGHT_POINT, 100, true},
               {LIGHT_SPOT, -100, false}, {LIGHT_DIRECTIONAL, -100, true}};
  renderer.gfxBeginScene();
  for (const Case& c : cases) {
    LightClass* light = renderer.gfxCreateLight(c.type);
    LightData* data = nullptr;
    // With a range of 50, a light at y -40 still reaches y 10 in front of the camera, while one at
    // -100 ends at -50, behind it. The directional light has no reach to test and is kept at the
    // same place.
    light->GetData(&data)[0]->range = 50;
    // Emptied for each case, so the count below can only be 0 or 1 and the block cannot fill up
    // over the five cases.
    renderer.gfxClearLights();
    VectorClass at = {0, c.y, 0};
    light->SubmitAtPosition(&at);
    EXPECT_EQ(c.kept ? 1 : 0, renderer.GetFrameLightCount()) << "type " << c.type << " at y " << c.y;
    renderer.gfxReleaseLight(&light);
  }
  renderer.gfxEndScene();
}

}  // namespace
