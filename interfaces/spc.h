// SPC: the speech system. Queues sentences of recorded fragments, plays them as the sound
// stream one after another and sends their subtitles to the message system.
#pragma once

class SPCInterface {
 public:
  // Empty or null gives ".\".
  virtual void spcSetSpeechDirectory(const char* directory) = 0;
  virtual void spcLoad(const char* iniFile) = 0;
  // The queue is empty afterwards.
  virtual void spcClear() = 0;
  virtual void spcSetSubtitles(int on) = 0;
  // Compared without case; -1 when no fragment has the name.
  virtual int spcFindFragment(const char* name) = 0;
  // 0 when the queue has no room for the sentence.
  virtual int spcBeginSentence(int priority, int fragmentCount, int voice, const char* speaker) = 0;
  // variation -1 picks one at random.
  virtual void spcAddFragment(int fragment, int variation) = 0;
  virtual void spcEndSentence() = 0;
  // Starts the next queued file when no stream plays.
  virtual void spcUpdate() = 0;
  // 1 while the queue is not empty.
  virtual int spcIsSpeaking() = 0;

 protected:
  ~SPCInterface() = default;
};
