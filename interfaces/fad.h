// FAD: the fader. Fades the picture and the sound, two independent channels, in and out.
// Times are seconds; 0 or less means the channel's default duration. The fade operations
// apply the first level at once and answer as fadUpdate.
#pragma once

class FADInterface {
 public:
  virtual void fadSetDefaultTime(float seconds) = 0;
  virtual void fadSetSoundDefaultTime(float seconds) = 0;
  virtual void fadSetPictureDefaultTime(float seconds) = 0;
  virtual int fadFadeOut(float seconds) = 0;
  virtual int fadFadeIn(float seconds) = 0;
  virtual int fadFadeSoundOut(float seconds) = 0;
  virtual int fadFadeSoundIn(float seconds) = 0;
  virtual int fadFadePictureOut(float seconds) = 0;
  virtual int fadFadePictureIn(float seconds) = 0;
  virtual int fadUpdateMs(unsigned int milliseconds) = 0;
  // 1 when the channels that ran have now stopped; 0 when none ran.
  virtual int fadUpdate(float seconds) = 0;

 protected:
  ~FADInterface() = default;
};
