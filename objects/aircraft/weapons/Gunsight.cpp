/*
 * Works out a direction for the reticle relative to the view's forward axis and draws it, with its
 * companion images, as textured quads. Attach binds the data and textures; then Draw, once per
 * frame, takes the aim from the avionics' impact point or, failing that, from Lead in air-to-air
 * gun mode or a depression in air-to-ground mode. The images share one vertex array and the half
 * axes set in Draw, so their order matters, and the images that change the texture coordinates
 * restore them for the next.
 */
#include "Gunsight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "cockpit/CockpitData.h"
#include "interfaces/avn.h"
#include "AircraftModule.h"

GunsightClass g_Gunsight;

namespace {

constexpr float kPi = 3.14159265f;
// Despite its name this turns mils into radians: a depression of 50 lowers the aim by 0.04995 at
// unit distance.
constexpr float kMilsPerRadian = 0.000999f;

}  // namespace

VectorClass acftSightNormalize(const VectorClass& v) {
  const float len = v.Length();
  return len > 1.1920929e-7f ? v * (1.0f / len) : v;
}

// The limits are tested before the division, and a span of 1 or less never reaches it. With min
// 1000 and max 3000, a range of 1500 gives 0.75 pi.
float acftRangeBarAngle(float r, float max, float min) {
  if (r >= max) return 0.0f;
  if (r <= min) return kPi;
  return max - min > 1.0f ? (1.0f - (r - min) / (max - min)) * kPi : 0.0f;
}

void GunsightClass::SetMaterial(const MaterialClass& material) {
  m_Materials[0] = material;
  m_Materials[0].m_RendererId = -1;
  for (int i = 1; i < GUNSIGHT_MATERIALS; ++i) m_Materials[i] = m_Materials[0];
}

void GunsightClass::ResetMaterials() {
  for (MaterialClass& m : m_Materials) {
    m.m_Stages[0].m_TextureId = -1;
    m.m_RendererId = -1;
  }
}

// The corner order is upper left, upper right, lower left, lower right, and must match the corners
// in SetSquare.
void GunsightClass::ResetTexCoords() {
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) m_Quad[i].uv[0] = kUv[i][0], m_Quad[i].uv[1] = kUv[i][1];
}

// Null data is accepted and leaves materials and depression as they were. Both pointers are kept,
// not copied, so they must outlive their use here.
void GunsightClass::Attach(const GunsightDataClass* data, ObjectStateBlock* owner) {
  m_Data = data;
  m_Owner = owner;
  if (data && (data->flags & GUNSIGHT_PRESENT) && data->textures[GUNSIGHT_IMAGE_MAIN] != -1) {
    for (int i = 0; i < GUNSIGHT_MATERIALS; ++i) {
      if (data->textures[i] == -1) continue;
      m_Materials[i].m_Flags |= 0x40000000u;
      m_Materials[i].m_Stages[0].m_TextureId = data->textures[i];
    }
    m_Depression = data->defaultDepression;
  }
  std::memset(m_Quad, 0, sizeof m_Quad);
  // The memset has just cleared colours and texture coordinates too, so both are filled in again
  // after it.
  for (ColorVertex& v : m_Quad)
    for (float& c : v.colour) c = 1.0f;
  ResetTexCoords();
}

void GunsightClass::DrawQuad(int material) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!gfx) return;
  gfx->gfxSetPrimitive3D(1);
  gfx->gfxSetPrimitiveMaterial(&m_Materials[material]);
  gfx->gfxBeginPrimitives(4);
  gfx->gfxAddQuads(1, m_Quad);
  gfx->gfxFlushPrimitives();
}

void GunsightClass::SetSquare(const VectorClass& c, int material) {
  const VectorClass corners[4] = {c - m_HalfRight + m_HalfUp, c + m_HalfRight + m_HalfUp, c - m_HalfRight - m_HalfUp,
                                  c + m_HalfRight - m_HalfUp};
  for (int i = 0; i < 4; ++i) {
    m_Quad[i].position[0] = corners[i].x;
    m_Quad[i].position[1] = corners[i].y;
    m_Quad[i].position[2] = corners[i].z;
  }
  DrawQuad(material);
}

// Returns the unit direction in which to draw the pipper. It is shifted against the expected
// motion, so that holding it on the target points the nose ahead.
VectorClass GunsightClass::Lead(const VectorClass& F) {
  const GunsightDataClass* d = m_Data;
  AVNInterface* avn = g_Jetbody.avn;
  float R = d->defaultLeadRange;
  VectorClass w{0, 0, 0};
  float q = 0.0f;
  const RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (avn && avn->avnGetRadarMode() == 3) {
    // std::clamp requires minLeadRange not to exceed maxLeadRange. Without radar mode 3 the
    // default range stays and the target's relative velocity is zero.
    R = std::clamp(avn->avnGetTargetRange(), d->minLeadRange, d->maxLeadRange);
    BaseObjectClass* target = nullptr;
    avn->avnGetLockedTarget(&target);
    void* p = nullptr;
    if (target && target->GetInterface(OBJECT_KIND_MOTION, &p) && p) {
      VectorClass v;
      static_cast<ObjectMotionClass*>(p)->GetVelocity(&v);
      w = body ? v - body->velocity : v;
      q = avn->avnGetClosureRate();
    }
  }
  VectorClass p = F * R;
  // The flight time assumes 1000 units of range per second: a range of 500 takes 0.5, and gravity
  // of 9.8 then lowers the point by 1.225.
  const float t = R * 0.001f;
  p.z -= g_ObjWorld.gravity * t * t * 0.5f;
  if (body) {
    VectorClass a = body->bodyAcceleration;
    // Only acceleration across the nose turns the flight path, so the forward part is dropped.
    // Divided by speed it is a turn rate: 40 at speed 200 gives 0.2, which over 0.5 seconds at
    // range 500 moves the point by 49.5.
    a.y = 0.0f;
    VectorClass aw;
    body->BodyToWorldVector(aw, a);
    const float speed = body->velocity.Length();
    if (speed > 1.0f) aw = aw * (1.0f / speed);
    p = p - aw * (t * 0.99f * R);
  }
  if (m_View.avionicsOption == 0) {
    // The time for target motion is at most 0.5 and is shortened so that -q * tt is no more than
    // half the range. With R 600 and q -1000, 500 exceeds 300, so tt becomes 0.3.
    float tt = std::min(0.5f, t);
    if (-q * tt > R * 0.5f) tt = tt * (R * 0.5f) / (-q * tt);
    p = p - w * tt;
  }
  m_Depression = 0;
  return acftSightNormalize(p);
}

void GunsightClass::Draw(const VectorClass& R0, const VectorClass& F, const VectorClass& U0, float a, int suppress) {
  VectorClass s = F;
  AVNInterface* avn = g_Jetbody.avn;
  bool cue = true, impact = false;
  if (avn) {
    // The avionics are updated before the gunsight data is checked, so this happens even for an
    // aircraft without a sight.
    avn->avnUpdateHud();
    cue = avn->avnIsCcipValid() != 0;
    VectorClass point = s;
    // Only a unit direction is an aim: a zero answer leaves the sight on the view's axis.
    if (cue && avn->avnGetCcipImpactPoint(&point)) {
      const float len = point.Length();
      if (std::fabs(len - 1.0f) < 1e-3f) {
        s = point;
        impact = true;
      }
    }
  }
  const GunsightDataClass* d = m_Data;
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!d || !(d->flags & GUNSIGHT_PRESENT) || d->textures[GUNSIGHT_IMAGE_MAIN] == -1) return;
  const float m = d->milSize;
  m_HalfRight = R0 * m;
  m_HalfUp = U0 * m;
  // A fixed sight ignores cue, mode and impact point; suppress affects only this kind.
  if (d->flags & GUNSIGHT_FIXED) {
    if (!suppress) SetSquare(F, 0);
    m_SightLine = F;
    return;
  }
  if (!cue) {
    if (gfx) gfx->gfxSetViewport(nullptr);
    return;
  }
  const int mode = m_View.hudMode;
  // A valid impact point already is the aim, so lead and depression are skipped and m_Depression
  // keeps its last value.
  if (!impact) {
    if (mode == 1) {
      if ((d->flags & GUNSIGHT_LEAD_COMPUTING) && m_View.wheelsOnGround == 0 && m_View.weaponKind == 1) {
        s = Lead(F);
        // With a separate computed image the lead is shown by that image and the main reticle
        // returns to the forward axis; otherwise the main reticle itself moves.
        if (Has(GUNSIGHT_IMAGE_COMPUTED)) {
          SetSquare(s, GUNSIGHT_IMAGE_COMPUTED);
          s = F;
        }
      }
      m_Depression = 0;
    } else if (mode == 2) {
      // The view pitch above the weapon's boresight, in whole mils from 0 to maxDepression: 0.125
      // against 0.0625 is 62.5, cut to 62. It is used when the record's own depression is
      // negative.
      auto fromBoresight = [&](float boresight) {
        return static_cast<int16_t>(std::clamp<int>(static_cast<int>((a - boresight) * 1000.0f), 0, d->maxDepression));
      };
      int16_t dep = 0;
      switch (m_View.weaponKind) {
        case 4: dep = d->defaultDepression; break;
        case 7: dep = d->rocketDepression >= 0 ? d->rocketDepression : fromBoresight(m_View.rocketBoresight); break;
        case 1: dep = d->gunDepression >= 0 ? d->gunDepression : fromBoresight(m_View.gunBoresight); break;
        default: dep = 0;
      }
      m_Depression = dep;
      s = acftSightNormalize(s - U0 * (dep * kMilsPerRadian));
    } else {
      m_Depression = 0;
    }
  }
  m_SightLine = s;
  SetSquare(s, mode == 2 && Has(GUNSIGHT_IMAGE_AG) ? GUNSIGHT_IMAGE_AG : GUNSIGHT_IMAGE_MAIN);
  if (Has(GUNSIGHT_IMAGE_FIXED))
    SetSquare(acftSightNormalize(F - U0 * (d->fixedImageDepression * 0.00099f)), GUNSIGHT_IMAGE_FIXED);
  if (Has(GUNSIGHT_IMAGE_RANGE_BAR) && avn && avn->avnGetRadarMode() == 3 && avn->avnGetLockedTargetID() != -1) {
    const float r = avn->avnGetTargetRange();
    const bool gun = (d->flags & GUNSIGHT_RANGE_BAR_GUN) && m_View.weaponKind == 1;
    const float theta = acftRangeBarAngle(r, gun ? d->rangeBarMaxGun : d->rangeBarMax, gun ? d->rangeBarMinGun : d->rangeBarMin);
    const float c = 0.5f * std::cos(theta), sn = 0.5f * std::sin(theta);
    const int orientation = d->rangeBarOrientation;
    // The quad covers only the right or lower half of the reticle square and stays in place while
    // the texture turns about its centre. At angle 0 it shows the matching half of the image, at
    // pi the opposite half, so the visible bar changes with range.
    if (orientation == 0 || orientation == 1 || orientation > 3 || orientation < 0) {
      static const float kLower[4][2] = {{-1, 1}, {-1, 0}, {1, 1}, {1, 0}};
      static const float kRight[4][2] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}};
      const float(*k)[2] = orientation == 1 ? kLower : kRight;
      for (int i = 0; i < 4; ++i) {
        const float x = k[i][0], y = k[i][1];
        const VectorClass p = s + m_HalfRight * x - m_HalfUp * y;
        m_Quad[i].position[0] = p.x, m_Quad[i].position[1] = p.y, m_Quad[i].position[2] = p.z;
        m_Quad[i].uv[0] = 0.5f + c * x + sn * y;
        m_Quad[i].uv[1] = 0.5f - sn * x + c * y;
      }
    }
    DrawQuad(GUNSIGHT_IMAGE_RANGE_BAR);
    ResetTexCoords();
  }
  if (Has(GUNSIGHT_IMAGE_ROLL_TABS) && !(mode == 2 && (d->flags & GUNSIGHT_HIDE_ROLL_TABS_AG))) {
    // The half axes are turned by the bank angle, about the sight line. This must follow the range
    // bar, which needs them unturned; the next Draw sets them afresh.
    const float phi = m_Owner && m_Owner->body ? m_Owner->body->angles.z : 0.0f;
    m_HalfRight = (R0 * std::cos(phi) + U0 * std::sin(phi)) * m;
    m_HalfUp = (U0 * std::cos(phi) - R0 * std::sin(phi)) * m;
    SetSquare(s, GUNSIGHT_IMAGE_ROLL_TABS);
  }
  if (Has(GUNSIGHT_IMAGE_HEADING_SCALE)) {
    const VectorClass h = acftSightNormalize(F - U0 * (d->headingScaleDepression * 0.00099f));
    float theta = m_Owner && m_Owner->body ? m_Owner->body->angles.y : 0.0f;
    // In air-to-air mode with a locked target the scale can show range instead of heading: the
    // angle is range times a factor, with the second factor at or inside the switch range.
    if (mode == 1 && (d->flags & GUNSIGHT_HEADING_SCALE_RANGE) && avn && avn->avnGetRadarMode() == 3 &&
        avn->avnGetLockedTargetID() != -1) {
      const float r = avn->avnGetTargetRange();
      theta = r * ((d->flags & GUNSIGHT_SWITCH_RANGE) && r <= d->headingScaleSwitchRange ? d->headingScaleRangeFactor2
                                                                                         : d->headingScaleRangeFactor);
    }
    const float n = d->headingScaleSize * 0.0005585f, k = d->headingScaleArcTangent;
    // The quad is a wedge with its tip at h, widening upwards to k times its height on either
    // side. The tip stays at the texture's centre while the other corners turn around it: the top
    // middle reads (0.5, 0) at angle 0 and (1, 0.5) at a quarter turn.
    const VectorClass R = R0 * (n * k), U = U0 * n;
    const VectorClass corners[4] = {h + U - R, h + U, h, h + U + R};
    const float c = 0.5f * std::cos(theta), sn = 0.5f * std::sin(theta);
    const float uv[4][2] = {{0.5f + sn - c * k, 0.5f - c - sn * k}, {0.5f + sn, 0.5f - c}, {0.5f, 0.5f},
                            {0.5f + sn + c * k, 0.5f - c + sn * k}};
    for (int i = 0; i < 4; ++i) {
      m_Quad[i].position[0] = corners[i].x, m_Quad[i].position[1] = corners[i].y, m_Quad[i].position[2] = corners[i].z;
      m_Quad[i].uv[0] = uv[i][0], m_Quad[i].uv[1] = uv[i][1];
    }
    DrawQuad(GUNSIGHT_IMAGE_HEADING_SCALE);
    ResetTexCoords();
  }
  if (gfx) gfx->gfxSetViewport(nullptr);
}
