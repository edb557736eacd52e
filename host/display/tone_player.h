// Tones of DosBeep and WinAlarm through SDL audio. The sink never waits for the tone:
// it hands the tone to the audio callback and returns; the platform keeps the call's
// timing itself. The device is open only while a tone plays (and shortly after, so
// that a run of beeps keeps it): a silent saver has no mixing thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace host::display {

class TonePlayer {
 public:
  // How long the device stays open after a tone ends.
  static constexpr std::chrono::milliseconds linger{500};

  // Null where SDL has no audio at all (the tones are then silent, journal only). When
  // the default device will not open, the dummy driver is used instead, and notice
  // says so, for the caller to show once. The device is tried once here and closed.
  static std::unique_ptr<TonePlayer> open(std::string& notice);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  std::function<void(uint32_t frequency, uint32_t milliseconds)> sink();
  void play(uint32_t frequency, uint32_t milliseconds);
  bool sounding() const;
  bool deviceOpen() const;
  int sampleRate() const { return rate_; }

 private:
  struct Tone;
  using Clock = std::chrono::steady_clock;
  TonePlayer(int rate, std::unique_ptr<Tone> tone);
  static void fill(void* userdata, uint8_t* stream, int length);
  bool soundingLocked() const;
  void closeWhenQuiet();

  int rate_;
  std::unique_ptr<Tone> tone_;
  mutable std::mutex mutex_;  // device_, quietAt_, ending_
  std::condition_variable changed_;
  uint32_t device_ = 0;
  Clock::time_point quietAt_;
  bool ending_ = false;
  std::thread closer_;
};

}  // namespace host::display
