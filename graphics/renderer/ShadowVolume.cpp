// The first form of the shadow records: none are built yet.
#include "ShadowVolume.h"

ShadowData* shadowCreateRecord(MeshData*, float, int, int, int) { return nullptr; }
void shadowFreeRecord(ShadowData*) {}
