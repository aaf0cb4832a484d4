// The interfaces an avionics module holds from its InitDLL to its ExitDLL, and the object
// manager's ids it asks for once. One set per module: the drawing kit and the warning
// receiver of this library work on the module's set.
#pragma once
#include "interfaces/obj.h"

class GFXInterface;
class TERInterface;
class MSNInterface;
class OBJInterface;
class TXTInterface;
class WLDInterface;
class MSGInterface;
class SNDInterface;
class FLTInterface;
class ENVInterface;
struct AvionicsServicesClass {
  GFXInterface* gfx;
  TERInterface* ter;
  MSNInterface* msn;
  OBJInterface* obj;
  TXTInterface* txt;
  WLDInterface* wld;
  MSGInterface* msg;
  SNDInterface* snd;
  FLTInterface* flt;
  ENVInterface* env;
  float gravity;
  int aircraftGroup;
  int groundGroup;
};
extern AvionicsServicesClass g_Avn;

// In the order InitDLL takes them: GFX, TER, MSN, OBJ, TXT, WLD, MSG, SND, FLT, ENV; then the
// gravity, the two group ids and the object flag masks (objects/base's g_ObjWorld.flags, which
// the radar routines read). Any of them may be missing; every use tests it.
void avnFetchServices();
// The opposite order; every pointer null afterwards.
void avnReleaseServices();

// Options.ini's [GameplayOptions] Avionics: the player's realism level of the avionics (2: the
// full signal model); 0 without an options file.
int avnReadAvionicsOption();

// The object of an id through the object manager; null for -1, an id no object has any more,
// or without the manager.
BaseObjectClass* avnObjectById(int id);
// A typed interface of an object; null when it has none.
template <class T>
T* avnInterfaceOf(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  if (!object || !object->GetInterface(kind, &p)) return nullptr;
  return static_cast<T*>(p);
}

// An object held across frames: kept by id and looked up at each use, since the object manager
// may free it in between. An object without an id (-1) is nobody's to free and is kept as is.
class AvionicsObjectRef {
 public:
  void Set(BaseObjectClass* object) {
    m_Id = object ? object->GetID() : -1;
    m_Unmanaged = object && m_Id < 0 ? object : nullptr;
  }
  void Clear() { Set(nullptr); }
  // Null once the object is gone.
  BaseObjectClass* Get() const { return m_Id >= 0 ? avnObjectById(m_Id) : m_Unmanaged; }
  int IsSet() const { return m_Id >= 0 || m_Unmanaged; }
  // -1 when none.
  int GetId() const { return m_Id; }

 private:
  int m_Id = -1;
  BaseObjectClass* m_Unmanaged = nullptr;
};

// A display texture's side from a data value: 128 for 0 or less, else the power of two at or
// above it, at most the graphics engine's limit (when it gives one).
int avnTextureSide(int requested);
// A picture a display loads by name: the id goes to *texture (-1 when it is not found); an
// empty name loads nothing.
struct AvnTextureRequest {
  const char* name;
  int* texture;
  int discardImage;
};
// Loads each request whose texture is still -1 from the current directory, then what is still
// missing from the flight directory.
void avnLoadTextures(AvnTextureRequest* requests, int count);

// A render target the size of a picture's texture, each side the power of two at or above the
// picture's (avnTextureSide); -1 without the picture or the graphics engine. The sides are
// written either way (0 without a picture).
int avnRenderTargetFor(int picture, int* width, int* height);
// Releases a texture the avionics hold and sets the id to -1.
void avnReleaseTexture(int* texture);
