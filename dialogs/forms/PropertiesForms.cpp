/*
 * Models two properties dialogs: a loop's, whose measure count can be changed and from which a new
 * tempo follows, and a snippet's, whose tempo is typed. Each form copies its request at
 * construction and changes its public fields only through the setters, so the caller reads them
 * back when the dialog closes with OK.
 */
#include "PropertiesForms.h"

#include <algorithm>

#include "AudioLoop.h"
#include "FloatText.h"
#include "Generic.h"

namespace forms {

namespace {
constexpr uint32_t kFramesPerSecond = 44100;
constexpr int kBeatsPerMeasure = 4;
}  // namespace

// Measures from the request are clamped into range, while the tempo is taken as given.
LoopPropertiesForm::LoopPropertiesForm(const LoopPropertiesRequest& request)
    : title(request.title),
      measures(std::clamp(request.measures, kMinMeasures, kMaxMeasures)),
      tempo(request.tempo),
      number_(request.loopNumber),
      lengthFrames_(request.lengthFrames),
      inUse_(request.inUse),
      audioFile_(request.audioFile) {}

std::string LoopPropertiesForm::TempoText() const { return FormatFloat(tempo, 2); }

std::string LoopPropertiesForm::LengthText() const {
  char text[32];
  FormatSamplesAsTime(lengthFrames_, kFramesPerSecond, text);
  return text;
}

// A loop in use refuses any change; otherwise the tempo follows from the length, so the loop keeps
// its audio and is only counted anew.
bool LoopPropertiesForm::SetMeasures(int position, std::string* refusal) {
  if (inUse_) {
    *refusal = kLoopInUse;
    return false;
  }
  const int wanted = std::clamp(position, kMinMeasures, kMaxMeasures);
  // For example, 88200 frames is 2 s, and 1 measure is 4 beats, so each beat lasts 0.5 s and the
  // tempo is 60 / 0.5 = 120. A zero length keeps the tempo unchanged.
  const double seconds = static_cast<double>(lengthFrames_) / kFramesPerSecond;
  const float faster = seconds != 0.0 ? static_cast<float>(60.0 / (seconds / (wanted * kBeatsPerMeasure))) : tempo;
  // A non-null text is the refusal, and the measures and tempo are left as they were.
  if (const char* tooFast = RefuseLoopTempo(faster)) {
    *refusal = tooFast;
    return false;
  }
  measures = wanted;
  tempo = faster;
  return true;
}

SnippetPropertiesForm::SnippetPropertiesForm(const SnippetPropertiesRequest& request)
    : tempo(request.tempo),
      loopSnippet_(request.loopSnippet),
      loopNumber_(request.loopNumber),
      identifier_(request.identifier),
      audioFile_(request.audioFile) {}

std::string SnippetPropertiesForm::TypeText() const {
  // The loop number is held from zero and shown from one.
  return loopSnippet_ ? "Loop Audio - #" + std::to_string(loopNumber_ + 1) : "Extended Audio";
}

std::string SnippetPropertiesForm::TempoText() const { return FormatFloat(tempo, 2); }

void SnippetPropertiesForm::SetTypedTempo(const std::string& text) {
  // Text that is no number reads as 0, which the clamp makes the slowest tempo.
  const float typed = ParseFloat(text.substr(0, kMaxTempoText));
  // Held as shown, so that what OK hands back is what the edit says.
  tempo = ParseFloat(FormatFloat(std::clamp(typed, kMinTempo, kMaxTempo), 2));
}

}  // namespace forms
