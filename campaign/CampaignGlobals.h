// The campaign module's two globals: the engine, through which forces, units and nodes reach
// the campaign and its mission world, and the running campaign's header (difficulty, length).
// Both are set by the engine's initialisation and cleared by its shut-down.
#pragma once
#include <cstdint>
#include <vector>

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
// A pilot's experience after a mission: the gain by the experience, the kills and whether the
// flight failed (status 2), up to the band's cap; 0 to 100.
int cmpExperienceAfterMission(int experience, int status, int kills);
// The campaign save's bytes to and from its file: written to a new file renamed over the old
// one; read whole (0 when it cannot be opened or is larger than any save).
int cmpWriteSaveFile(const char* path, const std::vector<uint8_t>& bytes);
int cmpReadSaveFile(const char* path, std::vector<uint8_t>& out);
