/*
 * Poses a model by turning a position t into a key span and a fraction, which go to each track
 * that has a target node. AddTrack keeps the track and target lists parallel, and BindTargets must
 * fill the targets before posing can move anything. An owning sequence destroys its tracks while
 * copies merely borrow them, so the owner has to outlive its copies.
 */
#include "AnimationSequenceClass.h"

#include <algorithm>
#include <cmath>

AnimationSequenceClass::AnimationSequenceClass(int n, int trackCount) : number(n), ownsTracks(1) {
  // A node entry may carry up to three tracks, so the count is only a hint.
  if (trackCount > 0) {
    tracks.reserve(size_t(trackCount));
    targets.reserve(size_t(trackCount));
  }
}

AnimationSequenceClass::AnimationSequenceClass(const AnimationSequenceClass& source, const AnimationNodeLookup& nodes,
                                               int nodeCount)
    : number(source.number),
      ownsTracks(0),
      currentKey(source.currentKey),
      position(source.position),
      tracks(source.tracks),
      targets(source.tracks.size(), nullptr) {
  // ownsTracks is already 0 here, so binding leaves the shared morph base lists untouched.
  BindTargets(nodes, nodeCount);
}

AnimationSequenceClass::~AnimationSequenceClass() {
  if (!ownsTracks) return;
  for (AnimationTrackClass* t : tracks) {
    // The track's destructor is protected, so deletion goes through Destroy, after Release has
    // emptied the lists.
    t->Release();
    t->Destroy(1);
  }
}

AnimationTrackClass* AnimationSequenceClass::ReadTrack(int type, int nodeIndex, AnimationSourceInterface* file,
                                                       int* whole) {
  AnimationTrackClass* track = animCreateTrack(type);
  if (!track) {
    if (whole) *whole = 0;
    return nullptr;
  }
  track->nodeIndex = nodeIndex;
  int complete = track->Read(file);
  if (whole) *whole = complete;
  // A partly read track is appended too, which hands its ownership to the sequence; the returned
  // pointer is borrowed.
  AddTrack(track);
  return track;
}

void AnimationSequenceClass::AddTrack(AnimationTrackClass* track) {
  tracks.push_back(track);
  targets.push_back(nullptr);
}

void AnimationSequenceClass::BindTargets(const AnimationNodeLookup& nodes, int nodeCount) {
  for (size_t i = 0; i < tracks.size(); ++i) {
    int index = tracks[i]->nodeIndex;
    targets[i] = index >= 0 && index < nodeCount ? nodes(index) : nullptr;
    if (targets[i]) tracks[i]->Bind(targets[i], ownsTracks);
  }
}

void AnimationSequenceClass::SetPosition(float t) {
  // The distance is measured from the last applied position, so small steps add up: with steps of
  // 0.0004 the third one evaluates.
  if (currentKey == -1 || std::fabs(t - position) > 0.001f) {
    position = t;
    Evaluate(t);
  }
}

void AnimationSequenceClass::SetKey(int k) {
  if (k < 0 || k > 9 || k == currentKey) return;
  currentKey = k;
  for (size_t i = 0; i < tracks.size(); ++i)
    if (targets[i]) tracks[i]->SetKey(targets[i], k);
}

// t is not clamped: a t a little below 0 still lands in span 0 with a negative
// fraction; only t <= -1/9 and t >= 1 go to the end keys.
void AnimationSequenceClass::Evaluate(float t) {
  // Converting NaN to int below would be undefined.
  if (std::isnan(t)) return;
  float scaled = t * 9.0f;
  int k = scaled <= -1.0f ? -1 : scaled >= 9.0f ? 9 : int(scaled);
  if (k < 0) {
    if (currentKey != 0) SetKey(0);
    return;
  }
  if (k >= 9) {
    if (currentKey != 9) SetKey(9);
    return;
  }
  currentKey = k;
  // For t = 0.5, scaled is 4.5, k is 4 and f is 0.5, halfway between keys 4 and 5.
  float f = (t - float(k) / 9.0f) * 9.0f;
  for (size_t i = 0; i < tracks.size(); ++i)
    if (targets[i]) tracks[i]->Evaluate(targets[i], k, f);
}

void AnimationSequenceClass::RemoveTarget(const AnimationNodeInterface* node) {
  // Entries are nulled, not erased, so the remaining targets keep the indices of their tracks.
  std::replace(targets.begin(), targets.end(), const_cast<AnimationNodeInterface*>(node),
               static_cast<AnimationNodeInterface*>(nullptr));
}
