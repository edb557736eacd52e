#include "display/tone_player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>

#include "display/alsa_messages.h"

namespace host::display {

// Written by the sink under the device lock, read by the callback, which SDL runs
// with that lock held.
struct TonePlayer::Tone {
  double phaseStep = 0;  // radians per sample
  double phase = 0;
  uint64_t position = 0;  // samples into the tone
  uint64_t length = 0;    // samples; 0: silence
  int rate = 0;
};

namespace {

constexpr int16_t amplitude = 6000;
constexpr int rampMilliseconds = 4;  // soft edges, no clicks

struct OpenedDevice {
  SDL_AudioDeviceID id = 0;
  int rate = 0;
};

OpenedDevice openDevice(void* userdata, void (*callback)(void*, uint8_t*, int)) {
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = callback;
  want.userdata = userdata;
  SDL_AudioSpec have{};
  // No change of format is allowed, so SDL converts where the hardware differs and fill can count
  // on 16-bit mono. The device starts paused; play sets it going.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return {id, id == 0 ? 0 : have.freq};
}

}  // namespace

std::unique_ptr<TonePlayer> TonePlayer::open(std::string& notice) {
  silenceAlsaMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto tone = std::make_unique<Tone>();
  OpenedDevice device = openDevice(tone.get(), fill);
  if (device.id == 0) {
    // A driver can initialise and still have no device to open.
    notice = std::string("no sound device (") + SDL_GetError() + "); tones are silent";
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    device = openDevice(tone.get(), fill);
    if (device.id == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
  }
  SDL_CloseAudioDevice(device.id);
  tone->rate = device.rate;
  try {
    return std::unique_ptr<TonePlayer>(new TonePlayer(device.rate, std::move(tone)));
  } catch (const std::system_error& e) {
    // Under a limit on processes; the sink runs on the module's thread, which must
    // not see the exception.
    notice = "no thread for the sound (" + e.code().message() + "); tones are silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
}

// closer_ is the last member declared, so the mutex and flags its thread uses exist before it
// starts.
TonePlayer::TonePlayer(int rate, std::unique_ptr<Tone> tone)
    : rate_(rate), tone_(std::move(tone)), closer_([this] { closeWhenQuiet(); }) {}

// The thread is joined before device_ is read without the lock, and the device is closed before
// tone_ is freed, because fill reads it.
TonePlayer::~TonePlayer() {
  {
    std::lock_guard guard(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  closer_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::function<void(uint32_t, uint32_t)> TonePlayer::sink() {
  return [this](uint32_t frequency, uint32_t milliseconds) { play(frequency, milliseconds); };
}

void TonePlayer::play(uint32_t frequency, uint32_t milliseconds) {
  std::lock_guard guard(mutex_);
  if (device_ == 0) {
    const OpenedDevice device = openDevice(tone_.get(), fill);
    // The device that opened at start may be gone (unplugged, taken): the tone is silent.
    if (device.id == 0 || device.rate != rate_) {
      if (device.id != 0) SDL_CloseAudioDevice(device.id);
      return;
    }
    device_ = device.id;
  }
  // A tone still sounding is cut off here and replaced, not queued.
  SDL_LockAudioDevice(device_);
  // A pitch the device cannot carry is a rest of the same length.
  const bool audible = frequency > 0 && frequency < static_cast<uint32_t>(rate_ / 2);
  tone_->phaseStep = audible ? 2 * std::numbers::pi * frequency / rate_ : 0;
  tone_->phase = 0;
  tone_->position = 0;
  tone_->length = static_cast<uint64_t>(milliseconds) * static_cast<uint64_t>(rate_) / 1000;
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 0);
  quietAt_ = Clock::now() + std::chrono::milliseconds(milliseconds) + linger;
  // Wakes the closer, which may be sleeping without a deadline or towards an older quietAt_.
  changed_.notify_all();
}

bool TonePlayer::soundingLocked() const {
  if (device_ == 0) return false;
  SDL_LockAudioDevice(device_);
  const bool busy = tone_->position < tone_->length;
  SDL_UnlockAudioDevice(device_);
  return busy;
}

bool TonePlayer::sounding() const {
  std::lock_guard guard(mutex_);
  return soundingLocked();
}

bool TonePlayer::deviceOpen() const {
  std::lock_guard guard(mutex_);
  return device_ != 0;
}

void TonePlayer::closeWhenQuiet() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (device_ == 0) {
      changed_.wait(lock);
    } else if (Clock::now() < quietAt_) {
      changed_.wait_until(lock, quietAt_);
    } else if (soundingLocked()) {
      // The device runs behind the clock: look again a little later.
      quietAt_ = Clock::now() + linger / 5;
    } else {
      // Closing waits for SDL's audio thread; as fill does not take mutex_, holding it here cannot
      // deadlock.
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
  }
}

void TonePlayer::fill(void* userdata, uint8_t* stream, int length) {
  auto& tone = *static_cast<Tone*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int samples = length / static_cast<int>(sizeof(int16_t));
  // At 48000 samples a second the ramp is 192 samples; the floor of 1 keeps the divisor below from
  // being zero at a tiny rate.
  const uint64_t ramp =
      std::max<uint64_t>(1, static_cast<uint64_t>(tone.rate) * rampMilliseconds / 1000);
  for (int i = 0; i < samples; ++i) {
    if (tone.position >= tone.length || tone.phaseStep == 0) {
      out[i] = 0;
      // A rest still counts its samples, so sounding stays true for its length.
      if (tone.position < tone.length) ++tone.position;
      continue;
    }
    const uint64_t edge = std::min(tone.position, tone.length - 1 - tone.position);
    const double gain = edge < ramp ? static_cast<double>(edge + 1) / ramp : 1.0;
    out[i] = static_cast<int16_t>(std::lround(amplitude * gain * std::sin(tone.phase)));
    tone.phase += tone.phaseStep;
    // The step is below pi, because play turns half the rate and above into a rest, so one
    // subtraction is enough.
    if (tone.phase > 2 * std::numbers::pi) tone.phase -= 2 * std::numbers::pi;
    ++tone.position;
  }
}

}  // namespace host::display
