// An animation sequence: one motion of a model (gear, doors, canopy...) posed by
// a position t from 0 to 1 over ten evenly spaced keys. A loaded model's
// sequences read and own their tracks; each instance has sequence objects of its
// own that share those tracks and act on the instance's nodes.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "AnimationTrackClass.h"

constexpr int ANIMATION_SEQUENCE_COUNT = 10;

// Node of a model by index; called only for indices inside the node list.
using AnimationNodeLookup = std::function<AnimationNodeInterface*(int index)>;

class AnimationSequenceClass {
 public:
  // A sequence of the LOD file, with room for its track count; it owns its tracks.
  AnimationSequenceClass(int number, int trackCount);
  // An instance's copy: same number, key and position, the same tracks (not
  // owned), targets from the instance's nodes.
  AnimationSequenceClass(const AnimationSequenceClass& source, const AnimationNodeLookup& nodes, int nodeCount);
  virtual ~AnimationSequenceClass();
  AnimationSequenceClass(const AnimationSequenceClass&) = delete;
  AnimationSequenceClass& operator=(const AnimationSequenceClass&) = delete;

  // Makes a track of the type for the node index, reads its data and appends it,
  // whole or not (whole: 1 when all of its data was there). Null for an unknown
  // type, which is not appended.
  AnimationTrackClass* ReadTrack(int type, int nodeIndex, AnimationSourceInterface* file, int* whole = nullptr);
  void AddTrack(AnimationTrackClass* track);
  // Each track's target is the model's node of its index (none outside the list);
  // targets found are bound, filling morph bases when the sequence owns its tracks.
  void BindTargets(const AnimationNodeLookup& nodes, int nodeCount);
  // Evaluates unless t is within 0.001 of the position already shown.
  void SetPosition(float t);
  // Key 0..9 straight away; ignored when it is the current key.
  void SetKey(int k);
  void Evaluate(float t);
  // A node detached from the model: its entries become empty.
  void RemoveTarget(const AnimationNodeInterface* node);

  int32_t number;           // 0..9
  int32_t ownsTracks;       // set when read from a file, clear in instance copies
  int32_t currentKey = -1;  // -1 until the first evaluation
  float position = 0;       // t
  std::vector<AnimationTrackClass*> tracks;
  std::vector<AnimationNodeInterface*> targets;  // parallel to tracks; null when none
};
