/*
 * Stateless helpers between the radar code and the services held in g_Avn. Those that need a
 * service test its pointer first, and without it they do nothing or give a neutral answer such as
 * -1, 0 or null. Object walks pass through one callback that unwraps the caller's visit.
 * Announcements fetch their text through avnText and check its conversions before a value is
 * formatted into it. The two list readers share one comma splitter and differ only in how a part
 * becomes a bit.
 */
#include "RadarCommon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AvionicsServices.h"
#include "IniFile.h"
#include "IntConversions.h"
#include "ObjectWorld.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"

namespace {

constexpr float kMetresToNauticalMiles = 0.0005399f;
constexpr int kOrderedTargetMessage = 62;  // ObjectOrdersClass::SendMessage: the flight's target
constexpr int kListSize = 512;

struct Walk {
  ObjectEnumerationRecord record;  // first: the manager hands the callback this record
  AvnObjectVisit visit;
  void* user;
};

// The record is the first member of Walk, so its address is also that of the Walk and the cast
// back is valid. Answers other than 1 become 0.
int walkCallback(BaseObjectClass* object, ObjectEnumerationRecord* record) {
  Walk* w = reinterpret_cast<Walk*>(record);
  return w->visit(object, w->user) == 1 ? 1 : 0;
}

// Calls each(part) for every trimmed part of the key's comma list.
template <class Each>
void forEachListPart(IniFileClass* ini, const char* section, const char* key, Each each) {
  char text[kListSize];
  ini->GetString(section, key, "", text, sizeof text);
  char* part = text;
  while (part) {
    char* comma = part;
    while (*comma && *comma != ',') ++comma;
    // The next part is found before the comma is overwritten by the terminator. An empty value
    // still yields one empty part, so each callback has to cope with that.
    char* next = *comma ? comma + 1 : nullptr;
    *comma = '\0';
    each(strTrim(part));
    part = next;
  }
}

}  // namespace

int avnWalkObjects(int mode, int startId, int direction, int group, int flagMask, AvnObjectVisit visit, void* user) {
  if (!g_Avn.obj || !visit) return -1;
  Walk w{};
  w.record.mode = mode;
  w.record.groupId = group;
  w.record.flagMask = flagMask;
  w.record.callback = walkCallback;
  w.visit = visit;
  w.user = user;
  return g_Avn.obj->objEnumerateObjects(startId, direction, &w.record);
}

void avnReportDetection(int ownerId, BaseObjectClass* object) {
  const int detected = g_ObjWorld.flags.detected;
  // With a zero flag mask nothing could be remembered and each call would log the event again, so
  // nothing is reported then.
  if (!object || !detected) return;
  const int flags = object->GetFlags();
  if (flags & detected) return;
  if (g_Avn.msn) {
    MissionEventRecord event{};
    event.kind = MSN_EVENT_RADAR_DETECTION;
    event.count = 1;
    event.actorId = ownerId;
    event.objectId = object->GetID();
    event.value = -1;
    event.further[0] = event.further[1] = -1;
    g_Avn.msn->msnAddEventLogEntry(&event);
  }
  // Set even when no mission took the event, so such a detection is not logged later while the
  // flag stays.
  object->SetFlags(flags | detected);
}

int avnOrderedTargetPosition(BaseObjectClass* owner, PositionClass* out) {
  ObjectOrdersClass* orders = avnInterfaceOf<ObjectOrdersClass>(owner, OBJECT_KIND_ORDERS);
  if (!orders || !g_Avn.msn) return 0;
  const int reference = orders->SendMessage(kOrderedTargetMessage, -1, 0);
  return g_Avn.msn->msnGetTargetPosition(reference, out) ? 1 : 0;
}

const char* avnText(const char* textFile, int index) {
  return g_Avn.txt ? g_Avn.txt->txtGetTextByIndex(textFile, index) : nullptr;
}

void avnAnnounce(const char* textFile, int index) {
  const char* t = avnText(textFile, index);
  // The text goes in as an argument, so a percent sign in it is not read as a conversion.
  if (g_Avn.msg && t) g_Avn.msg->msgAddMessage("%s", t);
}

// The formats are data: each is used only with the conversions it is meant to take, else shown
// as it stands.
void avnAnnounceName(const char* textFile, int formatIndex, const char* name) {
  const char* format = avnText(textFile, formatIndex);
  if (!g_Avn.msg || !format) return;
  if (strCountConversions(format, "s") == 1)
    g_Avn.msg->msgAddMessage(format, name ? name : "");
  else
    g_Avn.msg->msgAddMessage("%s", format);
}

// Adding 0.5 before truncating rounds: 2700 m gives 1.46 and shows 1, 2800 m gives 1.51 and shows
// 2.
int avnRangeMiles(float metres) { return objTruncToInt(metres * kMetresToNauticalMiles + 0.5f); }

void avnAnnounceRange(const char* textFile, int formatIndex, float metres) {
  const char* format = avnText(textFile, formatIndex);
  if (!g_Avn.msg || !format) return;
  if (strCountConversions(format, "diuxX") == 1)
    g_Avn.msg->msgAddMessage(format, avnRangeMiles(metres));
  else
    g_Avn.msg->msgAddMessage("%s", format);
}

int avnNameListMask(IniFileClass* ini, const char* section, const char* key, const char* const* names, int count) {
  int mask = 0;
  forEachListPart(ini, section, key, [&](const char* part) {
    // The limit of 31 keeps the shift off the sign bit of the int mask. A repeated name sets the
    // same bit again.
    for (int i = 0; i < count && i < 31; ++i)
      if (!strIsEmpty(part) && names[i] && !strIsEmpty(names[i]) && strEqual(part, names[i], 0)) mask |= 1 << i;
  });
  return mask;
}

int avnIndexListMask(IniFileClass* ini, const char* section, const char* key, int count) {
  int mask = 0;
  forEachListPart(ini, section, key, [&](const char* part) {
    char* end = nullptr;
    long n = std::strtol(part, &end, 10);
    // A part without leading digits is skipped, while text after the digits is ignored. With count
    // 4, "1,3,3,20" gives 1 | 4 = 5.
    if (end != part && n >= 1 && n <= count && n <= 16) mask |= 1 << (n - 1);
  });
  return mask;
}

int avnWritePhosphorImage(int texture, const float* image, int width, int height, int clearEdgeColumns) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx || texture == -1 || !image) return 0;
  int tw = 0, th = 0;
  gfx->gfxGetTextureSize(texture, &tw, &th);
  if (tw <= 0 || th <= 0) return 0;
  void* bits = nullptr;
  if (!gfx->gfxLockTexture(texture, &bits) || !bits) return 0;
  uint8_t* pixels = static_cast<uint8_t*>(bits);
  // The whole texture is cleared first, so the border and any area beyond the picture stay
  // transparent. Rows are taken as tightly packed, 4 bytes a pixel.
  std::memset(pixels, 0, size_t(tw) * size_t(th) * 4);
  const int w = std::min(tw, width), h = std::min(th, height);
  const int x0 = clearEdgeColumns ? 1 : 0, x1 = clearEdgeColumns ? w - 1 : w;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // The source steps by the full picture width, not the clipped w, so a narrower texture cuts
      // columns off instead of skewing the rows.
      const float v = image[size_t(y) * size_t(width) + size_t(x)];
      // Written as a negated test so that a NaN is skipped too.
      if (!(v > 0.0f)) continue;
      uint8_t* p = pixels + (size_t(y) * size_t(tw) + size_t(x)) * 4;  // blue, green, red, alpha
      p[1] = 255;
      // Brightness 0.5 gives alpha 127. Values of 1 and more are capped before the cast, which
      // could not hold them.
      p[3] = v >= 1.0f ? 255 : uint8_t(v * 255.0f);
    }
  }
  gfx->gfxUnlockTexture(texture, &bits);
  return 1;
}
