// The campaign module's two globals: the engine, through which forces, units and nodes reach
// the campaign and its mission world, and the running campaign's header (difficulty, length).
// Both are set by the engine's initialisation and cleared by its shut-down.
#pragma once

class CampaignEngineClass;
struct CampaignHeader;

extern CampaignEngineClass* g_CampaignEngine;
extern CampaignHeader* g_CampaignHeader;

// The campaign length's scaling of a per-turn change: doubled on a short campaign, halved on a
// long one (integers truncate), else unchanged; unchanged without a campaign header.
int cmpScaleByLength(int value);
float cmpScaleByLength(float value);
// Truncation toward zero, plus 1 for a positive value that is not whole.
int cmpCeilToInt(float value);
