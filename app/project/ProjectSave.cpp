// Saving a project: its audio moved into the data folder, the model captured
// as a file image, and the file replaced in one step.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "AudioSnippetLoop.h"
#include "File.h"
#include "FileReplace.h"
#include "Folders.h"
#include "Generic.h"
#include "pro.h"

namespace {

constexpr size_t kMaxPathBytes = qvk::kPathBytes - 1;
constexpr const char* kTemporarySuffix = ".tmp";

// A function-local static, set only by SetReplaceFaultHookForTest. When it is set and returns
// false, WriteFileReplacing fails after the temporary file is complete but before anything is
// replaced.
std::function<bool(const std::string&)>& ReplaceFaultHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

// Returns the part after the last '/', or the whole path when it has none.
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SyncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  // An EINVAL from fsync on a folder still counts as synced, since some file systems do not
  // support syncing a directory.
  const bool synced = ::fsync(fd) == 0 || (folder && errno == EINVAL);
  ::close(fd);
  return synced;
}

// Copies in 1 MiB blocks. It succeeds only if every block was written in full and the flush and
// the close both succeed.
bool CopyFileSynced(const std::string& from, const std::string& to) {
  platform::CFile in, out;
  if (!in.Open(from, platform::CFile::Mode::Read) || !out.Open(to, platform::CFile::Mode::Create)) return false;
  std::vector<uint8_t> block(1 << 20);
  for (;;) {
    const int64_t got = in.Read(block.data(), block.size());
    if (got < 0) return false;
    if (got == 0) break;
    if (out.Write(block.data(), static_cast<size_t>(got)) != got) return false;
  }
  return out.Flush() && out.Close();
}

// Renames, or across file systems copies and then removes the original.
bool MoveFile(const std::string& from, const std::string& to) {
  // On the same file system a rename is enough; the moved file is then synced at its new name.
  if (::rename(from.c_str(), to.c_str()) == 0) return SyncPath(to, false);
  if (errno != EXDEV) return false;
  // A copy goes to to + ".part" first, so that to appears only through a rename once the copy is
  // complete.
  const std::string part = to + ".part";
  if (!CopyFileSynced(from, part) || ::rename(part.c_str(), to.c_str()) != 0) {
    const int error = errno;
    ::unlink(part.c_str());
    // Puts back the errno of the failing step, which unlink may have changed, so that the caller's
    // strerror message names the real cause.
    errno = error;
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

// A name in the data folder that no other file has: saved projects may share the folder.
std::string FreeTarget(const std::string& folder, const std::string& name) {
  std::string target = folder + "/" + name;
  const size_t dot = name.find_last_of('.');
  for (int n = 1; platform::FileExists(target); ++n) {
    // "take.pcm" becomes "take_1.pcm", then "take_2.pcm", and so on. A name with no dot gets the
    // number at its end, as in "take_1".
    target = folder + "/" + name.substr(0, dot) + "_" + std::to_string(n) + (dot == std::string::npos ? "" : name.substr(dot));
  }
  return target;
}

// The state fields are in the same order that MakeProjectSegment reads them back.
ProjectSegmentRecord SegmentRecordOf(const CAudioSegment& segment) {
  ProjectSegmentRecord r;
  r.tempo = segment.tempo;
  r.channels = static_cast<int16_t>(segment.GetChannels());
  r.pcmPath = segment.GetPcmFileName();
  r.pekPath = segment.GetPeakFileName();
  r.state = {segment.length,       segment.viewStart,  segment.viewEnd,   segment.viewWidth,
             segment.trackerStart, segment.trackerEnd, segment.trackerSize, segment.markerStart,
             segment.markerEnd,    segment.markerSize};
  return r;
}

bool CaptureChain(CZelmo* chain, const std::string& name, ProjectChainRecord* out, int32_t* levelsLength,
                  std::string* problem) {
  // The output is reset first, so a null chain saves as an empty chain with length 0 and counts as
  // success.
  out->effects.clear();
  *levelsLength = 0;
  if (!chain) return true;
  const short count = chain->NumberOfEffects();
  // A chain with more effects than the file has slots fails the save instead of being cut short.
  if (count > qvk::kChainSlots) {
    *problem = name + " hold more than 10 effects";
    return false;
  }
  bool lengthTaken = false;
  for (short i = 0; i < count; ++i) {
    ProjectEffectSlot slot;
    unsigned int type = 0;
    chain->GetEffectType(i, &type);
    slot.type = static_cast<int32_t>(type);
    slot.bypass = chain->GetEffectBypass(i);
    EffectParameters p;
    chain->GetEffectParameters(i, EffectParameterRecord(slot.type, &p));
    EncodeEffectParameters(slot.type, p, slot.parameters.data());
    if (type == ZelmoLevels) {
      // Every levels effect of a chain is given the one length the file keeps per chain.
      if (!lengthTaken) *levelsLength = static_cast<int32_t>(p.levels.projectLength);
      lengthTaken = true;
      slot.channelsIndependent = chain->GetLevelsChannelsIndependent(i) ? 1 : 0;
      // Channel 1 is always read; channel 2 is read only when the channels are independent,
      // matching points1 and points2 on load.
      for (unsigned int channel = 1; channel <= (slot.channelsIndependent ? 2u : 1u); ++channel) {
        std::vector<Zelmo_Level_Entry>& points = channel == 1 ? slot.points1 : slot.points2;
        chain->InitGetAllLevelEntries(i, channel);
        Zelmo_Level_Entry* entry = nullptr;
        while (chain->GetNextLevelEntry(i, &entry, channel) == 1 && entry) points.push_back(*entry);
      }
    }
    out->effects.push_back(std::move(slot));
  }
  return true;
}

}  // namespace

void SetReplaceFaultHookForTest(std::function<bool(const std::string&)> hook) { ReplaceFaultHook() = std::move(hook); }

// Writes the whole image to a new unique file beside the target, then replaces the target with it.
// Any failure before the replace leaves the target untouched, and the guard removes the temporary
// file.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Through a link: the file it names, so that the link stays and that file gets the save.
  const std::string target = platform::ReplacedFile(path);
  const std::string folder = platform::FolderOfPath(target);
  // The prefix is "." + name + ".", and FittingUniquePrefix receives the folder and the ".tmp"
  // suffix along with it.
  const std::string prefix =
      platform::FittingUniquePrefix(folder, std::string(".").append(NameOf(target)).append("."), kTemporarySuffix);
  // What a killed save of this file left beside it.
  platform::RemoveAbandonedUniqueFiles(folder, prefix, kTemporarySuffix);
  // Leftovers from earlier saves are removed before the new temporary file is created.
  const std::string temporary = platform::MakeUniqueFile(folder, prefix, kTemporarySuffix);
  if (temporary.empty()) return false;
  platform::CTemporaryFileGuard guard(temporary);
  platform::CFile file;
  if (!file.Open(temporary, platform::CFile::Mode::Create)) return false;
  // Short writes are continued until every byte is out.
  for (size_t done = 0; done < bytes.size();) {
    const int64_t wrote = file.Write(bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      // A write of zero bytes is given EIO so that the caller's message has a reason.
      if (wrote == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  if (!file.Close()) return false;
  if (ReplaceFaultHook() && !ReplaceFaultHook()(temporary)) {
    errno = EIO;
    return false;
  }
  if (!platform::ReplaceFileWith(temporary, target)) return false;
  // Once the replace succeeds, the temporary file has become the target, so the guard must not
  // remove it.
  guard.Release();
  return true;
}

// Each distinct segment that a loop, an extended snippet or an independent editor source holds. A
// segment held by several of these appears once.
std::set<CAudioSegment*> CProApp::ProjectSegments() {
  std::set<CAudioSegment*> named;
  std::shared_ptr<CAudioLoop> loop;
  loopBank.ResetIterator();
  while (loopBank.GetNextLoop(&loop) == 1) {
    if (loop->Segment()) named.insert(loop->Segment());
  }
  for (int t = 0; t < qvk::kTracks; ++t) {
    CAudioTrack* track = nullptr;
    if (project.FindTrack(t, &track) != 1 || !track) continue;
    for (const auto& snippet : track->Snippets().Snippets()) {
      if (auto* extended = dynamic_cast<CAudioSnippetExtended*>(snippet.get()); extended && extended->Segment()) {
        named.insert(extended->Segment());
      }
    }
  }
  if (editorSource == EditorSourceIndependent && editorSegment) named.insert(editorSegment.get());
  return named;
}

// Moves every existing file that the project's segments hold in the temp folder into the data
// folder, under names no other file has, and makes each segment follow. Returns false with problem
// set at the first failure.
bool CProApp::MoveAudioToDataFolder(std::string* problem) {
  const std::set<CAudioSegment*> named = ProjectSegments();

  std::set<const CAudioSegment*> unresolved;
  // Entries whose segment has already gone are ignored.
  for (const UnresolvedAudio& u : unresolvedAudio_) {
    if (auto segment = u.segment.lock()) unresolved.insert(segment.get());
  }
  // Old path -> new path.
  std::map<std::string, std::string> moves;
  for (CAudioSegment* segment : named) {
    if (unresolved.count(segment)) continue;  // placeholders of audio found nowhere stay where they are
    for (const std::string* path : {&segment->GetPcmFileName(), &segment->GetPeakFileName()}) {
      // Only files in the temp folder that exist are moved; the map stops a file shared by two
      // segments from being planned twice.
      if (platform::FolderOfPath(*path) != tempFolder || !platform::FileExists(*path) || moves.count(*path)) continue;
      std::string target = FreeTarget(dataFolder, NameOf(*path));
      // Every target length is checked before any file moves, so a path that is too long fails the
      // save with nothing moved.
      if (target.size() > kMaxPathBytes) {
        *problem = "the audio file path " + target + " is longer than 260 bytes";
        return false;
      }
      moves[*path] = target;
    }
  }
  if (!moves.empty()) platform::CreateFolder(dataFolder);  // made at start; the user may have removed it since
  for (const auto& [from, to] : moves) {
    // A failure here leaves the earlier moves done and followed.
    if (!MoveFile(from, to)) {
      *problem = "its audio file " + from + " could not be moved to " + to + " (" + std::strerror(errno) + ")";
      return false;
    }
    // Every holder follows, not only the project: an undo record, a clipboard or
    // the editor may share the file through a segment of its own.
    CAudioSegment::FollowMove(from, to);
  }
  // The moves themselves must be on disk before a project that names the new places is.
  if (!moves.empty()) SyncPath(dataFolder, true);
  return true;
}

// Builds the file image from the model: master chain, loops, tracks with their chains and
// snippets, and the editor source. Returns false with problem set at the first chain or loop
// snippet that cannot be stored.
bool CProApp::CaptureProjectImage(ProjectImage* image, std::string* problem) {
  *image = ProjectImage{};
  image->tags = projectTags;
  image->tempo = project.tempo;
  image->pitch = project.globalPitch;
  image->masterGainLeft = project.masterLeftGain;
  image->masterGainRight = project.masterRightGain;
  image->viewStart = static_cast<int32_t>(project.viewStart);
  image->viewEnd = static_cast<int32_t>(project.viewEnd);
  image->viewSpan = static_cast<int32_t>(project.viewWidth);
  image->soloActive = project.soloActive;
  image->bypassAll = project.bypass;
  if (!CaptureChain(effectChains[0].get(), "the master effects", &image->masterChain, &image->masterLevelsLength,
                    problem)) {
    return false;
  }
  // Records a segment, putting back the stored names of any paths that were never found in place
  // of its placeholder names.
  auto recordOf = [this](const CAudioSegment& segment) {
    ProjectSegmentRecord r = SegmentRecordOf(segment);
    for (const UnresolvedAudio& u : unresolvedAudio_) {
      if (u.segment.lock().get() != &segment) continue;
      // Saved with the names it had, so that the audio is found when it is back.
      if (u.pcmMissing) r.pcmPath = u.pcmPath;
      if (u.pekMissing) r.pekPath = u.pekPath;
    }
    return r;
  };
  std::shared_ptr<CAudioLoop> loop;
  loopBank.ResetIterator();
  while (loopBank.GetNextLoop(&loop) == 1) {
    // A loop without a segment is left out of the image.
    if (!loop->Segment()) continue;
    ProjectLoopRecord record;
    record.number = loop->loopNumber;
    record.measures = loop->GetMeasures();
    record.loopWord = loop->selected;
    record.title = loop->GetTitle();
    record.segment = recordOf(*loop->Segment());
    image->loops.push_back(std::move(record));
  }
  for (int t = 0; t < qvk::kTracks; ++t) {
    CAudioTrack* track = nullptr;
    if (project.FindTrack(t, &track) != 1 || !track) continue;
    ProjectTrackRecord& record = image->tracks[t];
    record.type = static_cast<int16_t>(track->GetType());
    record.description = track->description;
    record.pitch = track->Snippets().trackPitch;
    record.gainLeft = track->leftGain;
    record.gainRight = track->rightGain;
    record.armed = track->armed;
    record.solo = track->solo;
    record.mute = track->mute;
    record.selected = track->selected;
    record.recordSlot = track->recordingSlot;
    record.colors = track->colors;
    CZelmo* chain = effectChains[1 + t].get();
    record.chainBypass = chain ? chain->GetBypass() : 0;
    if (!CaptureChain(chain, "the effects of track " + std::to_string(t + 1), &record.chain, &record.levelsLength,
                      problem)) {
      return false;
    }
    // In layer order: a reader gives later records the higher layers, so the stacking survives.
    std::vector<std::shared_ptr<CAudioSnippet>> snippets = track->Snippets().Snippets();
    std::stable_sort(snippets.begin(), snippets.end(), [](const auto& a, const auto& b) { return a->layer < b->layer; });
    for (const auto& snippet : snippets) {
      ProjectSnippetRecord s;
      s.savedId = static_cast<int32_t>(snippet->GetIdentifier());
      s.selected = snippet->selected;
      s.tempo = snippet->tempo;
      s.ratio = snippet->ratio;
      s.start = static_cast<int32_t>(snippet->start);
      s.end = static_cast<int32_t>(snippet->end);
      s.length = static_cast<int32_t>(snippet->length);
      s.carry = snippet->carry;
      if (auto* extended = dynamic_cast<CAudioSnippetExtended*>(snippet.get())) {
        // An extended snippet without a segment is left out.
        if (!extended->Segment()) continue;
        s.kind = 1;
        s.segment = recordOf(*extended->Segment());
      } else if (auto* looped = dynamic_cast<CAudioSnippetLoop*>(snippet.get())) {
        std::shared_ptr<CAudioLoop> inBank;
        // The snippet's loop must be the very object the bank holds under that number, because the
        // file refers to loops only by number.
        if (!looped->GetLoop() || loopBank.FindLoop(looped->GetLoop()->loopNumber, &inBank) != 1 ||
            inBank.get() != looped->GetLoop()) {
          *problem = "a loop snippet on track " + std::to_string(t + 1) + " plays a loop that is not in the Loop Bank";
          return false;
        }
        s.kind = 0;
        s.loopNumber = looped->GetLoop()->loopNumber;
      } else {
        continue;  // a snippet without audio of its own is nothing a project holds
      }
      record.snippets.push_back(std::move(s));
    }
  }
  ProjectEditorRecord& editor = image->editor;
  // An editor with no usable source leaves the default editor record.
  if (editorSource == EditorSourceIndependent && editorSegment) {
    editor.source = qvk::kEditorIndependent;
    editor.segment = recordOf(*editorSegment);
  } else if (editorSource == EditorSourceSnippet && editorSnippet) {
    editor.source = qvk::kEditorSnippet;
    // The snippet's current identifier is stored; on load it is matched against each snippet
    // record's savedId.
    editor.savedSnippetId = static_cast<int32_t>(editorSnippet->GetIdentifier());
    editor.trackIndex = editorTrackIndex;
  } else if (editorSource == EditorSourceLoop && editorLoop) {
    editor.source = qvk::kEditorLoop;
    editor.loopNumber = editorLoop->loopNumber;
  }
  return true;
}

// Refuses during playback and offers Save As for a read-only target. Otherwise it moves audio,
// captures the image, serializes it and replaces the file, and only after all of that succeeds
// does it mark the project as saved.
int CProApp::SaveProject(const std::string& given) {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  const std::string path = platform::AbsolutePath(given);
  // The user keeps this file as it is: nothing moves, and another name is offered.
  if (platform::IsReadOnlyFile(platform::ReplacedFile(path))) {
    if (services.ui.MessageBox(ReadOnlyProjectText(path), ui::Icon::Information, ui::Buttons::YesNo) ==
        ui::kAnswerYes) {
      return OnFileSaveAs();
    }
    // Declining Save As returns kCancelled and nothing is saved.
    return status::kCancelled;
  }
  std::string problem;
  ProjectImage image;
  std::vector<uint8_t> bytes;
  // Each step runs only if the one before it succeeded, so problem holds the reason of the step
  // that failed. Audio already moved stays where it was moved to.
  bool saved = MoveAudioToDataFolder(&problem) && CaptureProjectImage(&image, &problem) &&
               SerializeProject(image, &bytes, &problem);
  if (saved && !WriteFileReplacing(path, bytes)) {
    problem = std::string("it could not be written (") + std::strerror(errno) + ")";
    saved = false;
  }
  if (!saved) {
    services.ui.MessageBox("The project was not saved to " + path + ": " + problem +
                               ". The file there is as it was before.",
                           ui::Icon::Error);
    return status::kFaultReported;
  }
  // The audio it names is never deleted at exit, whatever this run does with it later.
  auto keep = [this](const ProjectSegmentRecord& segment) {
    // Both the audio path and the peak path of every saved segment are recorded.
    savedAudio_.insert(segment.pcmPath);
    savedAudio_.insert(segment.pekPath);
  };
  for (const ProjectLoopRecord& loop : image.loops) keep(loop.segment);
  for (const ProjectTrackRecord& track : image.tracks) {
    for (const ProjectSnippetRecord& snippet : track.snippets) {
      // Kind 1 is an extended snippet, the only kind that holds a segment of its own.
      if (snippet.kind == 1) keep(snippet.segment);
    }
  }
  if (image.editor.source == qvk::kEditorIndependent) keep(image.editor.segment);
  projectPath = path;
  // Only a save that succeeded clears the modified flag and sets the project path, title and
  // recent-file entry.
  modified = 0;
  SetDocumentTitle(ProjectTitleOf(path));
  recentFiles.Add(path);
  ++saves_;
  return status::kDone;
}
