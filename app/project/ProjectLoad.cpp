// Loading a ".qvk" project: the checked file image turned into loops, tracks,
// snippets, effect chains, level points and the Audio Editor's source.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "project/AudioPathResolver.h"
#include "project/ProjectPreload.h"
#include "AudioSnippetLoop.h"
#include "File.h"
#include "FileReplace.h"
#include "Folders.h"
#include "Generic.h"
#include "pro.h"

namespace {

constexpr const char* kSource = "pro";
// Each of these goes to ReportError with kSource and marks a different point of failure.
constexpr int kLineNoView = 18833;
constexpr int kLineNoTrack = 18969;
constexpr int kLineNoChain = 19118;
constexpr int kLineNoMasterChain = 19229;

constexpr short kNoEffect = 999;  // AddEffect leaves the number alone when it adds nothing
// This is added to bufferFrames to give a newly made chain its largest input block.
constexpr uint32_t kChainInputSlackFrames = 16384;
constexpr int kMasterChain = 0;
// Frames asked for per Read when a loop's audio is loaded. At 16-bit stereo one block is 16384 × 4
// = 65536 bytes.
constexpr uint32_t kLoopReadFrames = 16384;
// The missing-audio warning lists at most this many names and counts the rest.
constexpr size_t kMissingNamesShown = 20;

// The equalizer's bands and transform size, as every chain has made them.
const EqualizerInit kEqualizerInit = {{60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000}, 4096};

// Painting the progress at every step was most of a large open's time on a
// real display; a few times a second shows it moving as well.
constexpr std::chrono::milliseconds kProgressPaintInterval{40};

// Passes every percentage to the dialog at once, but pumps its messages at most once per
// kProgressPaintInterval. The first call always pumps; after that, calls at 0, 10 and 45 ms pump
// at 0 and 45 only.
class CLoadProgress {
 public:
  explicit CLoadProgress(COperationDialog& dialog) : dialog_(dialog) {}

  void SetPercent(int percent) {
    dialog_.SetPercent(percent);
    const auto now = std::chrono::steady_clock::now();
    // Until the first paint, paintedAt_ holds no time worth comparing, so painted_ guards the
    // comparison.
    if (painted_ && now - paintedAt_ < kProgressPaintInterval) return;
    dialog_.PumpMessages();
    painted_ = true;
    paintedAt_ = now;
  }

 private:
  COperationDialog& dialog_;
  bool painted_ = false;
  std::chrono::steady_clock::time_point paintedAt_;
};

// The loops' audio the project plays, in memory (loop snippets never read the disk).
void LoadUsedLoopAudio(CAudioLoopList& bank) {
  std::shared_ptr<CAudioLoop> loop;
  bank.ResetIterator();
  while (bank.GetNextLoop(&loop) == 1) {
    // Only loops that have a nonzero use count and are not yet held in memory are read.
    if (loop->useCount == 0 || loop->IsInMemory()) continue;
    void* memory = nullptr;
    CAudioSegment* segment = loop->Segment();
    // A loop whose buffer cannot be allocated, or that has no segment, stays as it is and is not
    // read.
    if (loop->AllocateBuffer(&memory) != 1 || !segment) continue;
    // Samples are 16-bit, so each channel takes two bytes; for stereo, frame number done starts at
    // byte done × 4.
    const uint32_t frameBytes = segment->GetChannels() * 2u;
    segment->Seek(0, nullptr);
    for (uint32_t done = 0; done < segment->length;) {
      uint32_t read = 0;
      const uint32_t want = std::min(kLoopReadFrames, segment->length - done);
      // A failed or empty read ends this loop's fill early, and the frames read so far stay in the
      // buffer.
      if (segment->Read(static_cast<char*>(memory) + size_t{done} * frameBytes, want, &read) != 1 || read == 0) break;
      done += read;
    }
    // The segment is closed whether or not the whole length was read.
    segment->Close();
  }
}

}  // namespace

// Opens the peak file only when it already exists as a regular file of more than zero bytes.
// Otherwise nothing is opened and nothing is reported.
void MapStoredPeaks(CAudioSegment& segment) {
  struct stat info;
  const std::string& path = segment.GetPeakFileName();
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) segment.GetPeakFile().Open(0);
}

// What one load needs besides the application.
struct CProApp::ProjectLoadState {
  // Finds each stored audio path, searching the folders given at construction.
  CAudioPathResolver resolver;
  // Chooses which CAudioSegment constructor MakeProjectSegment uses.
  bool tempFolderMade = false;
  // Every stored path that was not found, repeats included. They are sorted and made unique only
  // for the final warning.
  std::vector<std::string> missing;
  // Maps the loop numbers stored in the file to the loops made from them, so that loop snippets
  // and the editor record can find their loop.
  std::unordered_map<int, std::shared_ptr<CAudioLoop>> loopsByStoredNumber;
  // For each chain and each file slot, the effect index the chain gave, or kNoEffect for a slot
  // that was skipped.
  std::array<std::array<short, qvk::kChainSlots>, kEffectChainCount> effectOfSlot{};
};

// Reads the header first, asks RequiredProjectBytes how much the header's counts need, reads at
// most that much, and lets ParseProject check the result. On false, problem holds the reason.
bool ReadProjectFile(const std::string& path, ProjectImage* image, std::string* problem) {
  platform::CFile file;
  if (!file.Open(path, platform::CFile::Mode::ReadRegular)) {
    *problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  const int64_t size = file.Size();
  std::vector<uint8_t> bytes(qvk::kHeaderBytes);
  if (size < static_cast<int64_t>(qvk::kHeaderBytes)) {
    return ParseProject(bytes.data(), static_cast<size_t>(std::max<int64_t>(size, 0)), image, problem);
  }
  if (file.ReadAt(bytes.data(), bytes.size(), 0) != static_cast<int64_t>(bytes.size())) {
    *problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  // Only as much as the header's counts need: a huge file of garbage is never read whole.
  const uint64_t required = RequiredProjectBytes(bytes.data(), problem);
  // A zero from RequiredProjectBytes ends the read as refused, with problem as that call left it.
  if (required == 0) return false;
  // A file shorter than its header asks for gives ParseProject only what is there: with 5000 bytes
  // required and a 3000-byte file, 3000 bytes are read.
  const uint64_t take = std::min<uint64_t>(required, static_cast<uint64_t>(size));
  bytes.resize(static_cast<size_t>(take));
  const int64_t rest = static_cast<int64_t>(take - qvk::kHeaderBytes);
  // When the file is no more than its header, rest is 0 and no second read is made.
  if (rest > 0 && file.ReadAt(bytes.data() + qvk::kHeaderBytes, static_cast<size_t>(rest),
                              static_cast<int64_t>(qvk::kHeaderBytes)) != rest) {
    *problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  return ParseProject(bytes.data(), bytes.size(), image, problem);
}

// Refuses during playback or when there is no view. Otherwise a file that cannot be read or parsed
// is refused with a message, and the model is left untouched, because ApplyProjectImage is reached
// only with a checked image.
int CProApp::LoadProject(const std::string& path) {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  if (!services.view.HasView()) {
    ReportError(kSource, kLineNoView, "");
    return status::kFaultReported;
  }
  ProjectImage image;
  std::string problem;
  if (!ReadProjectFile(path, &image, &problem)) {
    services.ui.Inform(ProjectRefusalText(path, problem));
    return status::kFaultReported;
  }
  // Relative project paths are made absolute first, so that the resolver searches the project's
  // real folder.
  ApplyProjectImage(image, platform::FolderOfPath(platform::AbsolutePath(path)));
  return status::kDone;
}

// Builds a segment with the stored format, tempo and view, tracker and marker state, then points
// it at the audio the resolver finds. Any path not found is recorded both for the save and for the
// final warning.
std::shared_ptr<CAudioSegment> CProApp::MakeProjectSegment(const ProjectSegmentRecord& record,
                                                           ProjectLoadState& load) {
  // The constructor taking FolderExists is used only when CreateFolder reported success for the
  // temp folder.
  auto segment = load.tempFolderMade ? std::make_shared<CAudioSegment>(tempFolder, CAudioSegment::FolderExists{})
                                     : std::make_shared<CAudioSegment>(tempFolder);
  // Only the channel count comes from the file: the rate is always 44100 and the sample width
  // always 16 bits.
  segment->SetFormat(AudioQuality{44100, static_cast<uint16_t>(record.channels), 16});
  segment->tempo = record.tempo;
  const SegmentState& s = record.state;
  segment->length = s[kStateLength];
  segment->viewStart = s[kStateViewStart];
  segment->viewEnd = s[kStateViewEnd];
  segment->viewWidth = s[kStateViewSpan];
  segment->trackerStart = s[kStateTrackerStart];
  segment->trackerEnd = s[kStateTrackerEnd];
  segment->trackerSize = s[kStateTrackerSize];
  segment->markerStart = s[kStateMarkerStart];
  segment->markerEnd = s[kStateMarkerEnd];
  segment->markerSize = s[kStateMarkerSize];
  const std::string pcm(load.resolver.Find(record.pcmPath));
  const std::string pek(load.resolver.Find(record.pekPath));
  if (pcm.empty() || pek.empty()) {
    // Kept so that CaptureProjectImage writes the stored names back and MoveAudioToDataFolder
    // leaves these segments where they are.
    unresolvedAudio_.push_back({segment, record.pcmPath, record.pekPath, pcm.empty(), pek.empty()});
    if (pcm.empty()) load.missing.push_back(record.pcmPath);
    if (pek.empty()) load.missing.push_back(record.pekPath);
  }
  // Audio found nowhere plays as silence from an empty file of the segment's own.
  if (pcm.empty()) audioJournal_.Note(segment->GetPcmFileName(), segment->GetPeakFileName(), segment->GetChannels());
  // The segment's own generated name is set when the audio was not found; a found path goes
  // through SetFoundPcmFileName instead.
  if (pcm.empty()) {
    segment->SetPcmFileName(segment->GetPcmFileName());
  } else {
    segment->SetFoundPcmFileName(pcm);
  }
  // The peak file maps itself when the waveform is first drawn: thousands of
  // snippets would otherwise hold thousands of mappings from the moment of loading.
  if (!pek.empty()) segment->SetPeakFileName(pek);
  return segment;
}

void CProApp::LoadProjectChain(int chainIndex, const ProjectChainRecord& record, int32_t chainBypass,
                               int32_t levelsLength, ProjectLoadState& load) {
  // Every slot starts as skipped, so that LoadProjectPoints ignores any slot that did not become
  // an effect.
  load.effectOfSlot[chainIndex].fill(kNoEffect);
  // With no stored effects, the chain is left as it is and no new chain is made.
  if (record.effects.empty()) return;
  CZelmo* chain = effectChains[chainIndex].get();
  if (chain) {
    chain->RemoveAllEffects();
  } else {
    // A new chain is fully configured before it is stored, so the player never sees a chain that
    // is only half set up.
    auto made = std::make_unique<CZelmo>();
    made->SetSizeOutputBufferSample(static_cast<uint32_t>(bufferFrames));
    made->SetSizeMaxInputBufferSample(static_cast<uint32_t>(bufferFrames) + kChainInputSlackFrames);
    made->SetChannels(2);
    chain = made.get();
    // The player reads the chains under the track list's lock.
    std::lock_guard<platform::CCriticalSection> hold(project.GetLock());
    effectChains[chainIndex] = std::move(made);
  }
  for (size_t i = 0; i < record.effects.size(); ++i) {
    const ProjectEffectSlot& slot = record.effects[i];
    short index = kNoEffect;
    EffectParameters parameters;
    switch (slot.type) {
      case static_cast<int32_t>(ZelmoEcho):
      case static_cast<int32_t>(ZelmoReverb):
      case static_cast<int32_t>(ZelmoChorus):
      case static_cast<int32_t>(ZelmoFlange):
      case static_cast<int32_t>(ZelmoEqualizer): {
        // Only the equalizer gets construction data, namely the shared band table; the other types
        // get null.
        void* init = slot.type == static_cast<int32_t>(ZelmoEqualizer) ? const_cast<EqualizerInit*>(&kEqualizerInit)
                                                                       : nullptr;
        chain->AddEffect(static_cast<ZelmoEffectType>(slot.type), &index, init);
        DecodeEffectParameters(slot.type, slot.parameters.data(), &parameters);
        // Parameters are applied only when AddEffect gave an index; the decoding itself runs
        // either way.
        if (index != kNoEffect) chain->SetEffectParameters(index, EffectParameterRecord(slot.type, &parameters));
        break;
      }
      case static_cast<int32_t>(ZelmoLevels):
        chain->AddEffect(ZelmoLevels, &index, nullptr);
        if (index == kNoEffect) break;
        chain->SetLevelsChannelsIndependent(index, slot.channelsIndependent ? 1 : 0);
        // Uses project.tempo, which is why ApplyProjectImage sets the tempo before any chain
        // loads. The length is the single value the file keeps per chain.
        parameters.levels = {0, static_cast<uint32_t>(levelsLength), project.tempo};
        chain->SetEffectParameters(index, &parameters.levels);
        break;
      default:
        break;  // not an effect this program has: the slot is skipped, the others load
    }
    // Slots that did not become effects keep kNoEffect and have no bypass to set.
    if (index == kNoEffect) continue;
    chain->SetEffectBypass(index, slot.bypass);
    load.effectOfSlot[chainIndex][i] = index;
  }
  // The chain's own bypass is set after all effects are added.
  chain->SetBypass(chainBypass);
}

// Adds the stored level points once every chain exists, using the effect indexes that
// LoadProjectChain recorded.
void CProApp::LoadProjectPoints(int chainIndex, const ProjectChainRecord& record, ProjectLoadState& load) {
  CZelmo* chain = effectChains[chainIndex].get();
  for (size_t i = 0; i < record.effects.size(); ++i) {
    const ProjectEffectSlot& slot = record.effects[i];
    const short index = load.effectOfSlot[chainIndex][i];
    // Slots that are not levels effects, slots that were skipped, and missing chains are all
    // passed over.
    if (slot.type != static_cast<int32_t>(ZelmoLevels) || index == kNoEffect || !chain) continue;
    // Points go to the effect the slot became, even when skipped slots came before it.
    const unsigned int dependentChannel = chainIndex == kMasterChain ? 1 : 3;
    // When the channels are linked, the one list goes to channel 1 on the master chain and channel
    // 3 on a track chain. When they are independent, points1 goes to channel 1 and points2 to
    // channel 2. Each point is copied because AddLevelEntry takes a non-const pointer.
    for (Zelmo_Level_Entry point : slot.points1) {
      chain->AddLevelEntry(index, &point, slot.channelsIndependent ? 1 : dependentChannel);
    }
    if (!slot.channelsIndependent) continue;
    for (Zelmo_Level_Entry point : slot.points2) chain->AddLevelEntry(index, &point, 2);
  }
}

// Fills the model in this order: loops, then tracks with their snippets and chains, loop audio,
// the master chain, level points, the editor source and finally the view. Progress runs 0–25
// across loops, 25–75 across tracks and 75–100 across points.
void CProApp::ApplyProjectImage(const ProjectImage& image, const std::string& projectFolder,
                                PreloadedProject* preloaded) {
  // The resolver searches the project's folder, then the data folder, then the temp folder.
  ProjectLoadState load{CAudioPathResolver({projectFolder, dataFolder, tempFolder}), false, {}, {}, {}};
  if (preloaded) {
    // Folder listings made in advance by the preload are handed to the resolver, and each listing
    // is moved out of preloaded.
    for (auto& [folder, listing] : preloaded->listings) load.resolver.Adopt(folder, std::move(listing));
  }
  // Where the segments are made; it may have been deleted.
  load.tempFolderMade = platform::CreateFolder(tempFolder);
  BeginProgress(progressWindow, project_text::kLoading);
  // A load cannot stop half-way without leaving half a project.
  progressWindow.DisableCancel();
  CLoadProgress progress(progressWindow);
  progress.SetPercent(0);

  projectTags = image.tags;
  // Stored as it is: the snippets are timed for it already, and re-timing them from 120 would move them.
  project.tempo = image.tempo;

  // Loops, in the order of their numbers so that each takes its place in the bank.
  std::vector<const ProjectLoopRecord*> loops;
  for (const ProjectLoopRecord& loop : image.loops) loops.push_back(&loop);
  // Sorting by stored number means loops are added to the bank in rising order, whatever order the
  // file lists them in.
  std::sort(loops.begin(), loops.end(), [](auto* a, auto* b) { return a->number < b->number; });
  for (size_t i = 0; i < loops.size(); ++i) {
    auto loop = std::make_shared<CAudioLoop>();
    loop->loopNumber = loops[i]->number;
    loop->SetMeasures(loops[i]->measures);
    loop->selected = loops[i]->loopWord;
    loop->SetTitle(loops[i]->title);
    loop->SetSegment(MakeProjectSegment(loops[i]->segment, load));
    loopBank.AddLoop(loop);
    // A loop's color set is chosen by its number, offset from kFirstLoopColorSet.
    loop->SetColors(config.colorSets[ProConfig::kFirstLoopColorSet + loop->loopNumber]);
    load.loopsByStoredNumber[loops[i]->number] = loop;
    // With 4 loops the steps are 0, 6, 12 and 18; the next line then sets 25.
    progress.SetPercent(static_cast<int>(static_cast<float>(i) / loops.size() * 25));
  }
  progress.SetPercent(25);

  project.masterLeftGain = image.masterGainLeft;
  project.masterRightGain = image.masterGainRight;
  project.viewStart = static_cast<uint32_t>(image.viewStart);
  project.viewEnd = static_cast<uint32_t>(image.viewEnd);
  project.viewWidth = static_cast<uint32_t>(image.viewSpan);
  project.soloActive = image.soloActive;
  project.bypass = image.bypassAll;

  const ProjectEditorRecord& editor = image.editor;
  std::shared_ptr<CAudioSnippetExtended> editedSnippet;
  for (int t = 0; t < qvk::kTracks; ++t) {
    const ProjectTrackRecord& record = image.tracks[t];
    project.SetTrackType(t, record.type);
    project.SetTrackGains(t, record.gainLeft, record.gainRight);
    CAudioTrack* track = nullptr;
    // A track that cannot be found is reported and skipped with its snippets and its chain.
    if (project.FindTrack(t, &track) != 1 || !track) {
      ReportError(kSource, kLineNoTrack, "");
      continue;
    }
    track->Snippets().trackPitch = record.pitch;
    track->armed = record.armed;
    track->solo = record.solo;
    track->mute = record.mute;
    track->selected = record.selected;
    track->recordingSlot = record.recordSlot;
    track->description = CutText(record.description, CAudioTrack::kMaxDescription);
    track->colors = record.colors;
    std::vector<std::shared_ptr<CAudioSnippet>> snippets;
    snippets.reserve(record.snippets.size());
    for (const ProjectSnippetRecord& s : record.snippets) {
      std::shared_ptr<CAudioSnippet> snippet;
      if (s.IsExtended()) {
        auto extended = std::make_shared<CAudioSnippetExtended>(MakeProjectSegment(s.segment, load));
        // Snippets are given new identifiers, so the edited snippet is recognised here by its
        // track together with the identifier stored at save time.
        if (editor.source == qvk::kEditorSnippet && editor.trackIndex == t && editor.savedSnippetId == s.savedId) {
          editedSnippet = extended;
        }
        snippet = extended;
        snippet->kind = CAudioSnippet::kKindExtended;
      } else {
        // at() throws std::out_of_range for a loop number that no loop record had.
        snippet = std::make_shared<CAudioSnippetLoop>(load.loopsByStoredNumber.at(s.loopNumber));
        snippet->kind = CAudioSnippet::kKindLoop;
      }
      // Its layer is its identifier, new and rising in file order: later records play on top.
      snippet->tempo = s.tempo;
      snippet->ratio = s.ratio;
      snippet->carry = s.carry;
      snippet->start = static_cast<uint32_t>(s.start);
      snippet->end = static_cast<uint32_t>(s.end);
      snippet->length = static_cast<uint32_t>(s.length);
      snippet->selected = s.selected;
      snippets.push_back(std::move(snippet));
    }
    project.AddSnippetsToTrack(snippets, t);
    // Chain 0 is the master chain, so track t uses chain 1 + t.
    LoadProjectChain(1 + t, record.chain, record.chainBypass, record.levelsLength, load);
    progress.SetPercent(25 + static_cast<int>(t / 24.0f * 50));
  }
  // Runs after every track's snippets have been added.
  LoadUsedLoopAudio(loopBank);

  progress.SetPercent(75);
  // The master chain's bypass comes from the project's bypass-all flag.
  LoadProjectChain(kMasterChain, image.masterChain, image.bypassAll, image.masterLevelsLength, load);
  // Points are added only after all chains exist, so every recorded index names a live effect.
  LoadProjectPoints(kMasterChain, image.masterChain, load);
  for (int t = 0; t < qvk::kTracks; ++t) {
    LoadProjectPoints(1 + t, image.tracks[t].chain, load);
    progress.SetPercent(75 + static_cast<int>(t / 24.0f * 25));
  }
  progress.SetPercent(100);

  // The Audio Editor's source; one that names nothing shows nothing.
  if (editor.source == qvk::kEditorIndependent) {
    // The independent source is checked first. After it comes a snippet found while loading
    // tracks, then a loop, and otherwise the editor is cleared.
    SetEditorIndependentAudio(MakeProjectSegment(editor.segment, load));
  } else if (editedSnippet) {
    SetEditorSnippet(editedSnippet, editor.trackIndex);
  } else if (editor.source == qvk::kEditorLoop) {
    // A loop the project plays is not edited: the editor stays empty.
    OpenLoopInEditor(load.loopsByStoredNumber.at(editor.loopNumber));
  } else {
    // This branch is also taken when the editor record names a snippet that no track produced.
    ClearEditor();
  }

  metronome.SetBPM(project.tempo);
  services.view.SetEditorProjectTempo(project.tempo);
  // The project always opens in the track view.
  if (services.view.GetViewMode() != ViewModeTrack) services.view.SwitchView(ViewModeTrack);
  services.view.SetTempoText(project.tempo);
  // Values outside ±12 are clamped: a stored 15 becomes 12, and −20 becomes −12.
  project.globalPitch = std::clamp(image.pitch, -12.0f, 12.0f);
  services.view.SetPitchText(project.globalPitch);
  // Recomputed after every snippet is in place, so that the length shown below covers them all.
  project.RecomputeProjectEnd();
  ShowPosition(playCursor);
  ShowLength(project.projectEnd);
  PositionSlider(playCursor);
  services.view.RefreshCurrentView();
  // The opened project's loops, in the Loop Bank and the Insert Loop menu.
  services.view.RefreshLoopBank();
  // The progress dialog is closed before any warning appears.
  progressWindow.End();

  if (!load.missing.empty()) {
    std::sort(load.missing.begin(), load.missing.end());
    // Sorting makes duplicates adjacent, so unique removes a path that several segments named.
    load.missing.erase(std::unique(load.missing.begin(), load.missing.end()), load.missing.end());
    std::string text = "Some audio files of this project could not be found; their snippets play silence:";
    for (size_t i = 0; i < load.missing.size() && i < kMissingNamesShown; ++i) text += "\n" + load.missing[i];
    if (load.missing.size() > kMissingNamesShown) {
      // With 23 missing names, 20 are listed, followed by "(and 3 more)".
      text += "\n(and " + std::to_string(load.missing.size() - kMissingNamesShown) + " more)";
    }
    services.ui.MessageBox(text, ui::Icon::Warning);
  }
}
