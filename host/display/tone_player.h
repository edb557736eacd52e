// Tones of DosBeep and WinAlarm through SDL audio. The sink never waits for the tone:
// it hands the tone to the audio callback and returns; the platform keeps the call's
// timing itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host::display {

class TonePlayer {
 public:
  // Null where SDL has no audio at all (the tones are then silent, journal only). When
  // the default device will not open, the dummy driver is used instead, and notice
  // says so, for the caller to show once.
  static std::unique_ptr<TonePlayer> open(std::string& notice);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  std::function<void(uint32_t frequency, uint32_t milliseconds)> sink();
  void play(uint32_t frequency, uint32_t milliseconds);
  bool sounding() const;
  int sampleRate() const { return rate_; }

 private:
  struct Tone;
  TonePlayer(uint32_t device, int rate, std::unique_ptr<Tone> tone);
  static void fill(void* userdata, uint8_t* stream, int length);

  uint32_t device_;
  int rate_;
  std::unique_ptr<Tone> tone_;
};

}  // namespace host::display
