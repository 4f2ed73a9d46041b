// The older program's ".mix" projects, from files a test writer makes after
// that program's layout: each opens as a new, modified, untitled project.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "ByteFields.h"
#include "FileReplace.h"
#include "Folders.h"
#include "project/ProjectFixture.h"

namespace tessiro::test {
namespace {

struct OldTrack {
  const char* description;
  // The byte maps to gain as 10 minus the value, in dB. For example, 10 gives unity, 16 gives -6
  // dB, 4 gives +6 dB, 22 gives -12 dB and 0 gives +10 dB.
  int8_t volumeLeft, volumeRight;  // a "QRVZ30" file keeps only the left one, for both
  int32_t armed, solo, mute;
  // Counted in bytes at 4 per stereo 16-bit frame, so Vocals' 44100 bytes are 11025 frames.
  int32_t audioBytes;  // 0: no audio file
  // Byte positions that import divided by 4. A marker of -1 comes back as kMarkerUnset.
  int32_t trackerStart, trackerEnd, markerStart, markerEnd;
};

// Tracks 0, 2, 4 and 7 have audio; Last's 4 bytes are a single frame. Six entries are armed, yet
// the first test expects four armed tracks.
const OldTrack kOldTracks[8] = {
    {"Vocals", 10, 10, 1, 0, 0, 44100, 400, 4000, 4000, -1},
    {"Empty", 16, 16, 1, 0, 1, 0, 0, 0, -1, -1},
    {"Guitar", 4, 22, 1, 1, 0, 17640, 0, 0, 800, 1600},
    {"", 10, 10, 1, 0, 0, 0, 0, 0, -1, -1},
    {"Keys", 10, 10, 1, 0, 0, 4000, 0, 0, -1, -1},
    {"", 10, 10, 1, 0, 0, 0, 0, 0, -1, -1},
    {"", 10, 10, 0, 0, 0, 0, 0, 0, -1, -1},
    {"Last", 0, 0, 0, 0, 0, 4, 0, 0, -1, -1},
};

// The header as the older program wrote it, field by field at its offsets.
std::vector<uint8_t> OldProject(const char* magic, const std::string& folder) {
  // The buffer is zero-filled, so unset text and numbers stay empty. The magic string takes 6
  // bytes at 0 and the stored folder starts at 7.
  std::vector<uint8_t> b(5892, 0);
  std::memcpy(b.data(), magic, 6);
  std::memcpy(b.data() + 7, folder.data(), folder.size());
  const char description[] = "An old song";
  // sizeof copies the terminating NUL too.
  std::memcpy(b.data() + 269, description, sizeof description);
  // Master gain bytes: the left byte is 10 (unity), and the right byte is 16, which only QRVZ33
  // shows as -6 dB.
  b[1293] = 10;
  b[1294] = 16;
  for (int t = 0; t < 8; ++t) {
    // Eight 572-byte records run from 1296 to 5872, just before the trailer at 5876.
    uint8_t* r = b.data() + 1296 + 572 * t;
    const OldTrack& track = kOldTracks[t];
    std::memcpy(r, track.description, std::strlen(track.description));
    r[512] = static_cast<uint8_t>(track.volumeLeft);
    // Left volume goes into both 512 and 513, and right goes into 514. Per Version, QRVZ30 shows
    // Guitar's left value on both sides.
    r[513] = static_cast<uint8_t>(track.volumeLeft);
    r[514] = static_cast<uint8_t>(track.volumeRight);
    bytes::PutI32(r + 520, track.armed);
    bytes::PutI32(r + 524, track.solo);
    bytes::PutI32(r + 528, track.mute);
    bytes::PutI32(r + 532, track.trackerStart);
    bytes::PutI32(r + 536, track.trackerEnd);
    bytes::PutI32(r + 548, track.audioBytes);
    bytes::PutI32(r + 564, track.markerStart);
    bytes::PutI32(r + 568, track.markerEnd);
  }
  // Trailer values come back as the solo flag, the metronome settings, and tempo 132 at 5888.
  bytes::PutI32(b.data() + 5876, 1);
  b[5880] = 2;
  b[5881] = 1;
  bytes::PutI32(b.data() + 5884, 1);
  bytes::PutI16(b.data() + 5888, 132);
  b[5890] = 12;
  return b;
}

// Frame n of track t: left n + t, right -n.
int16_t Sample(int t, uint32_t n, int channel) {
  // n % 30000 keeps values in int16 range. For example, n = 30005 on track 2 gives left 7 and
  // right -5.
  return static_cast<int16_t>(channel == 0 ? static_cast<int>(n % 30000) + t : -static_cast<int>(n % 30000));
}

class MixImportTest : public ProjectTest {
 protected:
  // framesPerByte makes the file larger than the header claims. With 10, Vocals' file holds 110250
  // frames while the header still says 44100 bytes.
  std::string WriteOldProject(const char* magic, uint32_t framesPerByte = 1) {
    const std::string folder = audio / "quillon";
    platform::CreateFolder(folder);
    for (int t = 0; t < 8; ++t) {
      if (kOldTracks[t].audioBytes == 0) continue;
      const uint32_t frames = static_cast<uint32_t>(kOldTracks[t].audioBytes) / 4 * framesPerByte;
      std::vector<uint8_t> raw(size_t{frames} * 4);
      for (uint32_t n = 0; n < frames; ++n) {
        bytes::PutI16(raw.data() + 4 * n, Sample(t, n, 0));
        bytes::PutI16(raw.data() + 4 * n + 2, Sample(t, n, 1));
      }
      std::ofstream(folder + "/track" + std::to_string(t) + ".pcm", std::ios::binary)
          .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    }
    // The folder the older program stored is one of its own system; the files now lie beside the project.
    const std::vector<uint8_t> header = OldProject(magic, "C:\\Quillon\\Songs\\Old");
    const std::string path = folder + "/old.mix";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    return path;
  }
};

TEST_F(MixImportTest, EachOlderVersionOpensAsANewProjectWithItsEightTracks) {
  StartApp();
  // dB to linear gain as 10^(dB/20).
  const float unity = 1.0f, minus6 = std::pow(10.0f, -6.0f / 20.0f), plus6 = std::pow(10.0f, 6.0f / 20.0f),
              minus12 = std::pow(10.0f, -12.0f / 20.0f), plus10 = std::pow(10.0f, 10.0f / 20.0f);
  struct Version {
    const char* magic;
    float masterRight;
    float guitarLeft, guitarRight;
  } versions[] = {{"QRVZ30", unity, plus6, plus6}, {"QRVZ32", unity, plus6, minus12}, {"QRVZ33", minus6, plus6, minus12}};
  for (const Version& v : versions) {
    SCOPED_TRACE(v.magic);
    // Cleared each round so the modified check reflects only this import.
    app->modified = 0;
    const std::string path = WriteOldProject(v.magic);
    // Across these tests OpenProject returns 1 for an import, 3 for a refused file and 2 for a
    // cancelled one.
    ASSERT_EQ(app->OpenProject(path), 1);
    EXPECT_TRUE(app->projectPath.empty());
    EXPECT_EQ(app->modified, 1);
    EXPECT_EQ(seams.view.title, "Untitled - Tessiro");
    EXPECT_TRUE(app->recentFiles.GetFiles().empty());
    EXPECT_FLOAT_EQ(app->project.tempo, 132.0f);
    EXPECT_EQ(app->projectTags.description, "An old song");
    EXPECT_NEAR(app->project.masterLeftGain, unity, 1e-5);
    EXPECT_NEAR(app->project.masterRightGain, v.masterRight, 1e-5);
    EXPECT_EQ(app->project.soloActive, 1);
    EXPECT_EQ(app->metronome.parameters.on, 1);
    EXPECT_EQ(app->metronome.parameters.pattern, 2);
    EXPECT_EQ(app->metronome.parameters.clickOnly, 1);
    EXPECT_EQ(app->metronome.parameters.accent, 1);
    EXPECT_EQ(app->metronome.parameters.level, 12);
    EXPECT_FLOAT_EQ(app->metronome.parameters.bpm, 132.0f);
    EXPECT_EQ(app->editorSource, EditorSourceNothing);
    // The longest track, Vocals, is 44100 / 4 = 11025 frames.
    EXPECT_EQ(app->project.projectEnd, 11025u);

    const float wantLeft[8] = {unity, minus6, v.guitarLeft, unity, unity, unity, unity, plus10};
    const float wantRight[8] = {unity, minus6, v.guitarRight, unity, unity, unity, unity, plus10};
    int armed = 0;
    for (int t = 0; t < 24; ++t) {
      SCOPED_TRACE("track " + std::to_string(t));
      CAudioTrack* track = nullptr;
      ASSERT_EQ(app->project.FindTrack(t, &track), 1);
      const bool old = t < 8;
      const size_t snippets = old && kOldTracks[t].audioBytes ? 1 : 0;
      ASSERT_EQ(track->Snippets().GetCount(), snippets);
      EXPECT_EQ(track->GetType(), CAudioTrack::kTypeExtended);
      if (!old) continue;
      EXPECT_EQ(track->description, kOldTracks[t].description);
      EXPECT_NEAR(track->leftGain, wantLeft[t], 1e-5);
      EXPECT_NEAR(track->rightGain, wantRight[t], 1e-5);
      EXPECT_EQ(track->solo, kOldTracks[t].solo);
      EXPECT_EQ(track->mute, kOldTracks[t].mute);
      armed += track->armed;
      if (track->armed) {
        // recordingSlot must equal the running count of armed tracks, so slots are 1, 2, 3, 4 in
        // track order.
        EXPECT_EQ(track->recordingSlot, armed);
      }
      EXPECT_FLOAT_EQ(track->Snippets().trackPitch, 0.0f);
      if (!snippets) continue;
      const auto& snippet = *static_cast<const CAudioSnippetExtended*>(track->Snippets().Snippets()[0].get());
      const uint32_t frames = static_cast<uint32_t>(kOldTracks[t].audioBytes) / 4;
      EXPECT_EQ(snippet.start, 0u);
      EXPECT_EQ(snippet.length, frames);
      EXPECT_EQ(snippet.end, frames);
      EXPECT_FLOAT_EQ(snippet.ratio, 1.0f);
      EXPECT_FLOAT_EQ(snippet.tempo, 132.0f);
      CAudioSegment* segment = snippet.Segment();
      EXPECT_EQ(segment->length, frames);
      EXPECT_EQ(segment->GetChannels(), 2);
      EXPECT_FLOAT_EQ(segment->tempo, 132.0f);
      // The segment's file lives in the temp folder, so imported audio does not point at the .mix
      // folder's files.
      EXPECT_EQ(platform::FolderOfPath(segment->GetPcmFileName()), app->tempFolder);
      // Byte to frame: Vocals' trackerStart of 400 becomes 100, and Guitar's markers of 800 and
      // 1600 become 200 and 400.
      EXPECT_EQ(segment->trackerStart, static_cast<uint32_t>(kOldTracks[t].trackerStart) / 4);
      EXPECT_EQ(segment->trackerSize, segment->trackerEnd - segment->trackerStart);
      const uint32_t unset = CAudioSegment::kMarkerUnset;
      EXPECT_EQ(segment->markerStart, kOldTracks[t].markerStart < 0 ? unset : kOldTracks[t].markerStart / 4u);
      EXPECT_EQ(segment->markerEnd, kOldTracks[t].markerEnd < 0 ? unset : kOldTracks[t].markerEnd / 4u);
      // The audio is the track file's, frame for frame.
      std::vector<int16_t> read(size_t{frames} * 2 + 1024);
      uint32_t got = 0;
      segment->Seek(0, nullptr);
      ASSERT_EQ(segment->Read(read.data(), frames, &got), 1);
      ASSERT_EQ(got, frames);
      // Checks every 97th frame against Sample.
      for (uint32_t n = 0; n < frames; n += 97) {
        ASSERT_EQ(read[2 * n], Sample(t, n, 0)) << n;
        ASSERT_EQ(read[2 * n + 1], Sample(t, n, 1)) << n;
      }
      segment->Close();
    }
    EXPECT_EQ(armed, 4);  // the fifth armed track is disarmed
    EXPECT_NE(std::find(seams.progress.Messages().begin(), seams.progress.Messages().end(), "Importing Audio Data..."),
              seams.progress.Messages().end());
  }
}

TEST_F(MixImportTest, AMissingTrackFileRefusesTheImportBeforeAnythingChanges) {
  StartApp();
  // Existing content that ends at frame 1000 shows that a refused import changed nothing.
  AddTempSnippet(3, 0, 1000, 2, 1);
  const std::string path = WriteOldProject("QRVZ32");
  std::remove((audio / "quillon/track2.pcm").c_str());
  seams.ui.ExpectBox("The project " + path + " cannot be opened: the audio files of its tracks are missing (track2.pcm).");
  EXPECT_EQ(app->OpenProject(path), 3);
  EXPECT_EQ(app->modified, 1);
  EXPECT_EQ(app->project.GetLastEnd(), 1000u);
  // Found in any letter case, as the older program's system did.
  std::rename((audio / "quillon/track0.pcm").c_str(), (audio / "quillon/TRACK2.PCM").c_str());
  seams.ui.ExpectBox("The project " + path + " cannot be opened: the audio files of its tracks are missing (track0.pcm).");
  EXPECT_EQ(app->OpenProject(path), 3);
}

// A track whose header claims more audio than its file holds plays what the
// file holds; one that claims more than 90 minutes is no project to open.
TEST_F(MixImportTest, ATrackTakesTheLengthItsFileReallyHas) {
  StartApp();
  const std::string path = WriteOldProject("QRVZ33");
  const std::string vocals = audio / "quillon/track0.pcm";
  std::vector<uint8_t> raw = ReadFile(vocals);
  raw.resize(4 * 5000);  // 5,000 of the 11,025 frames claimed
  std::ofstream(vocals, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  ASSERT_EQ(app->OpenProject(path), 1);
  CAudioTrack* track = nullptr;
  ASSERT_EQ(app->project.FindTrack(0, &track), 1);
  ASSERT_EQ(track->Snippets().GetCount(), 1u);
  // Both end and length come from the 5000 frames on disk, not the 11025 claimed.
  EXPECT_EQ(track->Snippets().Snippets().front()->end, 5000u);
  EXPECT_EQ(track->Snippets().Snippets().front()->length, 5000u);

  AddTempSnippet(3, 0, 1000, 2, 1);
  std::vector<uint8_t> header = ReadFile(path);
  // Record index 2 is Guitar, which the message numbers from one as track 3. 238140001 frames is
  // one more than 90 × 60 × 44100 = 238140000, and times 4 it still fits in int32.
  bytes::PutI32(header.data() + 1296 + 572 * 2 + 548, 4 * 238140001);  // track 3's claim
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  // Saved so the refused open can be shown to leave the project as it was.
  const uint32_t end = app->project.GetLastEnd();
  seams.ui.ExpectBox("The project " + path + " cannot be opened: track 3 claims more than 90 minutes of audio.");
  EXPECT_EQ(app->OpenProject(path), 3);
  EXPECT_EQ(app->project.GetLastEnd(), end);
}

TEST_F(MixImportTest, ACancelledImportLeavesAnEmptyProjectWithNothingToSave) {
  StartApp();
  const std::string path = WriteOldProject("QRVZ33", 10);  // track 0 now fills two blocks
  // The progress seam cancels at pump 1 of the import's progress window.
  seams.progress.CancelAtPump(1, &app->progressWindow);
  // A cancelled import leaves no audio, no unsaved changes, an untitled view and no progress
  // window.
  EXPECT_EQ(app->OpenProject(path), 2);
  EXPECT_EQ(app->project.GetLastEnd(), 0u);
  EXPECT_EQ(app->modified, 0);
  EXPECT_EQ(seams.view.title, "Untitled - Tessiro");
  EXPECT_FALSE(seams.progress.Exists());
}

}  // namespace
}  // namespace tessiro::test
