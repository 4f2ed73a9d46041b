/*
 * Tests importing audio files into the Audio Editor, a track and the loop bank through the
 * ImportTest fixture. Each test writes a source file into the fixture's audio folder, imports it
 * with ImportSamples (which returns the imported samples) or Import (which returns a status and
 * takes an expected box text), then checks the result. Checks cover the undo list, the project
 * end, the loop bank and the temporary audio files (TempAudio). The fault reports (Reports) and
 * the recorded UI and view calls (seams) are checked too. A stub program named lame stands in for
 * the MP3 decoder, so MP3 cases depend on the script each stub is given.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioFixtures.h"
#include "AudioLoop.h"
#include "AudioSnippetLoop.h"
#include "edit/EditRunning.h"
#include "io/ImportFixture.h"
#include "ProConfig.h"
#include "ProgramStub.h"
#include "ReportRecorder.h"
#include "requests/EditRequests.h"
#include "requests/ImportExportRequests.h"

namespace tessiro::test {
namespace {

constexpr const char* kNoSize = "Imported audio file has no size.";
// The refusal box expected three times in the loop track test: from an import, from creating a
// snippet from the editor, and from a mixdown.
constexpr const char* kLoopTrack = "Cannot insert extended audio into a loop based audio track.";

// Cuts count whole frames, starting at frame first, out of interleaved samples. For example,
// channels 2, first 11030 and count 33070 take samples 22060 to 88199. The caller keeps (first +
// count) * channels within the vector's size.
std::vector<int16_t> Frames(const std::vector<int16_t>& samples, uint16_t channels, size_t first, size_t count) {
  return {samples.begin() + static_cast<std::ptrdiff_t>(first * channels),
          samples.begin() + static_cast<std::ptrdiff_t>((first + count) * channels)};
}

// A loop snippet on the track, as inserting a loop from the bank leaves it.
void PutLoopSnippet(CProApp& app, std::shared_ptr<CAudioSegment> segment, int track) {
  // The loop is added to the bank before a snippet wraps it, so the track holds a snippet whose
  // loop the bank knows.
  auto loop = std::make_shared<CAudioLoop>();
  loop->SetSegment(std::move(segment));
  app.loopBank.AddLoop(loop);
  auto snippet = std::make_shared<CAudioSnippetLoop>(loop);
  // One second at 44100 Hz.
  snippet->length = snippet->end = 44100;
  // After this the track is no longer empty, which is what makes the loop track test refuse
  // extended audio on it.
  app.project.AddSnippetToTrack(snippet, track);
}

TEST_F(ImportTest, AFileShorterThanASecondIsPaddedWithSilenceToOneSecond) {
  for (uint32_t rate : {44100u, 22050u}) {
    // A quarter second: 11025 frames at 44100 Hz and 5512 at 22050 Hz.
    const std::vector<int16_t> quarter = Staircase(rate / 4, 2, 20000);
    const std::vector<int16_t> samples = ImportSamples(Target::Editor, WriteWave("short.wav", rate, 2, quarter));
    // Whatever the source rate, the result is one second at 44100 Hz: 44100 stereo frames, 88200
    // samples.
    ASSERT_EQ(samples.size(), 44100u * 2);
    // Two frames short of the quarter second, so only frames the source fully covers are compared.
    const size_t sound = 44100 / 4 - 2;
    // Only the 44100 Hz source is copied sample for sample; the 22050 Hz one is resampled, so only
    // its silent tail is checked.
    if (rate == 44100) {
      EXPECT_EQ(Frames(samples, 2, 0, sound), Frames(quarter, 2, 0, sound));
    }
    // From frame 11030 on, 33070 frames (66140 samples) must be zero; the few frames after the
    // quarter second are left unchecked.
    EXPECT_EQ(Frames(samples, 2, 11030, 44100 - 11030), std::vector<int16_t>((44100 - 11030) * 2, 0));
  }
}

TEST_F(ImportTest, TwoImportsInARowGiveWhatEachGivesAlone) {
  const std::string a = WriteWave("a.wav", 48000, 2, Sine(72000, 2, 12000, 440, 48000));
  const std::string b = WriteWave("b.wav", 22050, 1, Sine(33075, 1, 9000, 300, 22050));
  const std::vector<int16_t> firstA = ImportSamples(Target::Editor, a);
  const std::vector<int16_t> firstB = ImportSamples(Target::Track, b);
  // Each file is imported again to a different target; equal samples show that nothing of the
  // earlier import carries into the next.
  EXPECT_EQ(ImportSamples(Target::LoopBank, a), firstA);
  EXPECT_EQ(ImportSamples(Target::Editor, b), firstB);
  // Every frame the converter held came out: 1.5 s at 48000 Hz is 1.5 s at 44100 Hz.
  EXPECT_NEAR(static_cast<double>(firstA.size() / 2), 66150.0, 1.0);
  // Mono, so the sample count is the frame count: 33075 frames at 22050 Hz is 1.5 s, 66150 frames
  // at 44100 Hz.
  EXPECT_NEAR(static_cast<double>(firstB.size()), 66150.0, 1.0);
}

// Files are told by what they hold, not by their names: a WAV or an MP3 under
// either name imports; anything else is refused in one box that says which
// file and what it is, with no fault report and nothing left behind.
TEST_F(ImportTest, BadFilesAreRefusedSayingWhatTheyAreAndLeaveNothing) {
  // Every case expected to import must yield exactly these 50000 stereo frames.
  const std::vector<int16_t> staircase = Staircase(50000, 2);
  const std::vector<uint8_t> wave = MakePcmWave(AudioQuality{44100, 2, 16}, Pcm16Bytes(staircase));
  // Builds a 600-byte file: a four-character form tag, a four-byte size field and a kind tag,
  // padded with 0x11.
  auto riff = [](const char* form, const char* kind) {
    // The length 4 is passed because the size bytes hold zeros, which would end a C string early.
    const std::string head = std::string(form) + std::string("\x24\0\0\0", 4) + kind;
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.resize(600, 0x11);
    return bytes;
  };
  const std::string text = "Dear diary,\nthis is not audio.\n";
  std::vector<uint8_t> noise(5000);
  // Bytes that start no known header; as noise.wav they are refused, as padded.mp3 they are handed
  // to the decoder.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7 + 1);
  // What the stand-in for LAME decodes an MP3 into.
  const std::string decoded = WriteWave("decoded.wav", 44100, 2, staircase);
  // An ID3 tag header padded to 400 bytes; the stub decoder ignores what it is fed.
  std::vector<uint8_t> mp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
  mp3.resize(400, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string what;  // "": it imports; else what the refusal says the file is
  } cases[] = {
      {"empty.wav", {}, "it is empty"},
      {"noise.wav", noise, "it is neither a WAV nor an MP3 file"},
      {"diary.wav", std::vector<uint8_t>(text.begin(), text.end()), "it is a text file, not an audio file"},
      {"diary.mp3", std::vector<uint8_t>(text.begin(), text.end()), "it is a text file, not an audio file"},
      {"big.wav", riff("RF64", "WAVE"), "it is an RF64 file (a WAV file of more than 4 GB), which Tessiro cannot read"},
      {"song.wav", riff("FORM", "AIFF"), "it is an AIFF file, not a WAV or MP3 file"},
      {"noformat.wav", MakeRiffWave({{"data", std::vector<uint8_t>(400, 1)}}),
       "it is a WAV file whose header is damaged"},
      {"codec.wav", MakeRiffWave({{"fmt ", FormatBody(0x1234, 2, 44100, 16)}, {"data", std::vector<uint8_t>(400, 1)}}),
       "it is a WAV file of audio in format 0x1234, which Tessiro cannot read"},
      {"mpeg.wav", MakeRiffWave({{"fmt ", FormatBody(0x0055, 2, 44100, 16, 1, 16000)}, {"data", std::vector<uint8_t>(400, 1)}}),
       "it is a WAV file of MP3 audio that Tessiro cannot read whole"},
      {"wave.mp3", wave, ""},
      {"mp3.wav", mp3, ""},
      // Bytes of no kind before the first frame: the MP3 decoder looks past them.
      {"padded.mp3", noise, ""},
  };
  // The stub decoder prints the same staircase WAV whatever the input, so every MP3 case imports
  // the staircase.
  CProgramStub lame("lame", "cat '" + decoded + "'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = audio / c.name;
    WriteBytes(path, c.bytes);
    if (c.what.empty()) {
      EXPECT_EQ(ImportSamples(Target::Editor, path), staircase);
      // Empties the editor so the next importing case starts from nothing.
      app->ClearEditor();
      continue;
    }
    // Snapshots taken before each refusal; a refusal must add no undo step and no temporary audio.
    const size_t steps = app->undoList.GetCount();
    const std::vector<std::string> before = TempAudio();
    // The box names the full path and the case's reason, and the import reports kNothingDone.
    EXPECT_EQ(Import(Target::Track, path, "Cannot import " + path + ": " + c.what + ". Nothing was imported."),
              status::kNothingDone);
    EXPECT_TRUE(Reports().Take().empty());
    EXPECT_EQ(app->undoList.GetCount(), steps);
    EXPECT_EQ(TempAudio(), before);
  }
  // Every import that succeeded went to the editor and every track import was refused, so the
  // project stays empty.
  EXPECT_EQ(app->project.projectEnd, 0u);
  // A WAV of no frames imports as nothing, with a notice.
  WriteBytes(audio / "nodata.wav", MakePcmWave(AudioQuality{44100, 2, 16}, {}));
  // An empty data chunk gives a notice worded differently from the refusals, but still no report.
  EXPECT_EQ(Import(Target::Track, audio / "nodata.wav",
                   audio / "nodata.wav" + " holds no audio: its data chunk is empty. Nothing was imported."),
            status::kNothingDone);
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(ImportTest, AFileCutShortImportsWhatItHoldsAndSaysSoOnce) {
  const std::vector<int16_t> held = Staircase(50000, 2);
  const std::vector<uint8_t> data = Pcm16Bytes(held);
  // The chunk's header announces three times the bytes it holds, so the file ends early.
  RiffChunk chunk{"data", data, static_cast<int64_t>(data.size() * 3)};
  WriteBytes(audio / "cut.wav", MakeRiffWave({{"fmt ", FormatBody(1, 2, 44100, 16)}, chunk}));
  EXPECT_EQ(Import(Target::Editor, audio / "cut.wav",
                   "The audio file ends before the audio its header announces.  The audio it holds has been imported."),
            status::kDone);
  EXPECT_EQ(ReadSamples(*app->GetEditorSegment()), held);
  // One box only, however many reads find the file short.
  EXPECT_EQ(seams.ui.Boxes().size(), 1u);
}

TEST_F(ImportTest, AnMp3ImportWhoseDecoderFailsPartWayIsMissingOrIsCancelledLeavesNothing) {
  // What the stand-in for LAME writes to its output: a WAV stream, whole or not.
  const std::vector<int16_t> samples = Staircase(600000, 2);
  const std::string wave = WriteWave("decoded.wav", 44100, 2, samples);
  const std::string mp3 = audio / "song.mp3";
  WriteBytes(mp3, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    std::string lame;  // "": not installed
    int cancelAtPump;
    int status;
    size_t reports;
    // Cases that leave this empty are given no box text.
    std::string box = "";
  } cases[] = {
      {"finds no MP3 in it", "echo \"Error reading headers in mp3 input file\" >&2\nexit 255", 0,
       status::kNothingDone, 0,
       "Cannot import " + mp3 + ": it holds no MP3 audio the decoder can read. Nothing was imported."},
      {"fails part way", "head -c 1000044 '" + wave + "'\nexit 1", 0, status::kFaultReported, 1},
      {"ends short of its header", "head -c 1000044 '" + wave + "'", 0, status::kFaultReported, 1},
      {"missing", "", 0, status::kFaultReported, 1},
      {"cancelled while it writes", "cat '" + wave + "'\nsleep 30", 3, status::kCancelled, 0},
  };
  const std::vector<std::string> before = TempAudio();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProgramStub lame("lame", c.lame);
    // Cancels at the third progress pump, while the stub has written its stream and is sleeping.
    if (c.cancelAtPump > 0) seams.progress.CancelAtPump(c.cancelAtPump, &app->progressWindow);
    EXPECT_EQ(Import(Target::Editor, mp3, c.box), c.status);
    EXPECT_EQ(Reports().Take().size(), c.reports);
    EXPECT_EQ(app->GetEditorSegment(), nullptr);
    EXPECT_EQ(app->undoList.GetCurrent(), nullptr);
    // Holds for every case, including the one that reports a fault.
    EXPECT_EQ(TempAudio(), before) << "no part of the audio left behind";
    // The decoder process must be gone, so the sleeping stub is not left running after a cancel.
    EXPECT_TRUE(NoChildProcesses());
  }
  // The same stream whole imports as it is.
  CProgramStub lame("lame", "cat '" + wave + "'");
  // The same script without the sleep imports unchanged.
  EXPECT_EQ(ImportSamples(Target::Editor, mp3), samples);
}

TEST_F(ImportTest, RatesTheConverterCannotTakeAreRefusedBeforeAnythingIsWritten) {
  const std::string path = audio / "fast.wav";
  // 500000 Hz is above the 384000 Hz limit the box names.
  WriteBytes(path, MakePcmWave(AudioQuality{500000, 1, 16}, Pcm16Bytes(Staircase(100000, 1))));
  EXPECT_EQ(Import(Target::LoopBank, path,
                   "Cannot import audio file.  Only audio of 1000 to 384000 Hz with one or two channels can be "
                   "imported."),
            status::kNothingDone);
  // The rate is checked before any temporary file is made.
  EXPECT_EQ(TempAudio(), std::vector<std::string>{});
  EXPECT_EQ(app->loopBank.GetCount(), 0);
}

TEST_F(ImportTest, ACancelledImportLeavesNothingInAnyTarget) {
  // 132300 frames are three seconds at 44100 Hz, long enough for several progress pumps.
  const std::string path = WriteWave("long.wav", 44100, 2, Staircase(132300, 2));
  for (Target target : {Target::Track, Target::Editor, Target::LoopBank}) {
    // Set again for each target, so every one of the three imports is cancelled at its third pump.
    seams.progress.CancelAtPump(3, &app->progressWindow);
    EXPECT_EQ(Import(target, path), status::kCancelled);
  }
  EXPECT_EQ(TempAudio(), std::vector<std::string>{});
  EXPECT_EQ(app->undoList.GetCount(), 0u);
  EXPECT_EQ(app->project.projectEnd, 0u);
  EXPECT_EQ(app->loopBank.GetCount(), 0);
  EXPECT_EQ(app->editorSource, EditorSourceNothing);
  EXPECT_EQ(app->modified, 0);
}

TEST_F(ImportTest, CommandsStartedFromTheProgressWindowOfAnImportDoNothing) {
  const std::string path = WriteWave("long.wav", 44100, 2, Staircase(132300, 2));
  int nested = 0;
  // Runs at each progress pump of the import, trying four commands that would each start an
  // operation of their own.
  seams.progress.SetPumpHook([&] {
    // The copy has no source yet: only the guard keeps it from reporting that.
    nested += app->ImportAudioToTrack() + app->ExportCurrentAudioAsAudioFile() + app->MixdownToTrack() +
              app->CopyToAudioClipboard(nullptr, EditRangeHighlighted);
    return false;
  });
  EXPECT_EQ(ImportSamples(Target::Editor, path), Staircase(132300, 2));
  seams.progress.SetPumpHook(nullptr);
  EXPECT_GT(seams.progress.Pumps(), 0);
  EXPECT_EQ(nested, status::kNothingDone);
  // The import is the only step recorded; none of the nested commands added one.
  EXPECT_EQ(app->undoList.GetCount(), 1u);
  EXPECT_FALSE(app->IsOperationRunning());
  // Nor does an import start while an edit operation runs: no file is even asked for.
  const COperationRunning edit(*app);
  // No file request is expected, so reaching the file dialog here would go unanswered.
  EXPECT_EQ(app->ImportAudioToLoopBank(), status::kNothingDone);
  EXPECT_EQ(app->CreateLoopFromEditor(), status::kNothingDone);
}

TEST_F(ImportTest, NamesOfOtherTypesDoNothingAndLongPathsImport) {
  // A .aiff name is turned away before its contents are read, and no temporary audio is made.
  EXPECT_EQ(Import(Target::Editor, WriteWave("song.aiff", 44100, 1, Staircase(44100, 1))), status::kNothingDone);
  EXPECT_EQ(TempAudio(), std::vector<std::string>{});
  std::string folder = audio.Path();
  // Three folder names of 200 characters each, plus a 204-character file name, give a path of over
  // 800 characters.
  for (char c : {'a', 'b', 'c'}) folder += "/" + std::string(200, c);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + std::string(200, 'd') + ".wav";
  WriteBytes(path, MakePcmWave(AudioQuality{44100, 1, 16}, Pcm16Bytes(Staircase(44100, 1))));
  EXPECT_EQ(ImportSamples(Target::Editor, path), Staircase(44100, 1));
  // The segment keeps the full path it came from.
  EXPECT_EQ(app->GetEditorSegment()->sourceName, path);
}

TEST_F(ImportTest, AnImportToATrackIsOneSnippetAtTheCursorAndOneUndoStep) {
  app->project.SelectTrack(3);
  // Two seconds at 44100 Hz; 66150 frames are 1.5 s, so the snippet runs from 88200 to 154350.
  app->playCursor = 88200;
  const std::vector<int16_t> source = Staircase(66150, 1);
  ASSERT_EQ(Import(Target::Track, WriteWave("one.wav", 44100, 1, source)), status::kDone);
  CAudioTrack* track = nullptr;
  ASSERT_EQ(app->project.FindTrack(3, &track), 1);
  ASSERT_EQ(track->Snippets().GetCount(), 1u);
  const std::shared_ptr<CAudioSnippet> snippet = track->Snippets().Snippets().front();
  EXPECT_EQ(snippet->start, 88200u);
  EXPECT_EQ(snippet->end, 88200u + 66150u);
  EXPECT_FLOAT_EQ(snippet->ratio, 1.0f);
  EXPECT_EQ(app->project.projectEnd, 88200u + 66150u);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationInsertSnippets);
  EXPECT_EQ(app->modified, 1);
  EXPECT_EQ(seams.view.calls.back(), "RefreshTrackView");
  // Undo and Redo remove and restore the single snippet, so the import is one step.
  app->undoList.Undo(&app->project, &app->loopBank);
  EXPECT_EQ(track->Snippets().GetCount(), 0u);
  app->undoList.Redo(&app->project, &app->loopBank);
  EXPECT_EQ(track->Snippets().GetCount(), 1u);
}

TEST_F(ImportTest, ALoopTrackTakesExtendedAudioOnlyWhileEmpty) {
  app->project.SetTrackType(0, CAudioTrack::kTypeLoopBased);
  PutLoopSnippet(*app, MakeSegment(Staircase(44100, 2), 2), 1);
  const std::string path = WriteWave("one.wav", 44100, 2, Staircase(44100, 2));
  // Track 0 is loop-based but empty, so the import succeeds and turns it into an extended track.
  ASSERT_EQ(Import(Target::Track, path), status::kDone);
  EXPECT_EQ(app->project.GetTrackType(0), CAudioTrack::kTypeExtended);

  app->project.SelectTrack(1);
  app->SetEditorIndependentAudio(MakeSegment(Staircase(44100, 1), 1));
  seams.ui.ExpectBox(kLoopTrack);
  // Track 1 holds a loop snippet, so the import is refused with the loop track box.
  EXPECT_EQ(app->ImportAudioToTrack(), status::kNothingDone);
  seams.ui.ExpectRequest<CreateTrackSnippetRequest>(CreateTrackSnippetRequest::Result{1, 0});
  seams.ui.ExpectBox(kLoopTrack);
  EXPECT_EQ(app->CreateSnippetFromEditor(), status::kNothingDone);
  // A mixdown onto it is refused before anything is mixed.
  const int windows = seams.progress.Windows();
  const std::vector<std::string> temp = TempAudio();
  MixdownDialogRequest::Result ticked;
  // Track 1 is both the only source ticked and the target.
  ticked.sourceTracks[1] = 1;
  ticked.targetTrack = 1;
  seams.ui.ExpectRequest<MixdownDialogRequest>(ticked);
  seams.ui.ExpectBox(kLoopTrack);
  EXPECT_EQ(app->MixdownToTrack(), status::kNothingDone);
  EXPECT_EQ(seams.progress.Windows(), windows);
  EXPECT_EQ(TempAudio(), temp);
  EXPECT_EQ(app->project.GetTrackType(1), CAudioTrack::kTypeLoopBased);
}

TEST_F(ImportTest, AnImportToTheEditorRecordsWhatTheEditorShowedBefore) {
  std::shared_ptr<CAudioSegment> before = MakeSegment(Staircase(44100, 1), 1);
  app->SetEditorIndependentAudio(before);
  ASSERT_EQ(Import(Target::Editor, WriteWave("one.wav", 44100, 2, Staircase(44100, 2))), status::kDone);
  const COperation* record = app->undoList.GetCurrent();
  EXPECT_EQ(record->type, OperationEditorContent);
  // The undo record holds the segment the editor showed before and the imported one, so undo can
  // bring the earlier audio back.
  EXPECT_EQ(record->editorBefore.segment, before);
  EXPECT_EQ(record->editorAfter.segment, app->GetEditorSegment());
  EXPECT_EQ(app->editorSource, EditorSourceIndependent);
  EXPECT_EQ(app->modified, 1);
}

// Whatever the editor showed before (a track's or a loop's colours), imported
// audio is independent audio and shows in its colours.
TEST_F(ImportTest, AnImportToTheEditorShowsTheIndependentAudiosColours) {
  // Four distinct colours, so the expected call text can only come from this colour set.
  app->config.colorSets[ProConfig::kIndependentColorSet] = {0x111111, 0x222222, 0x333333, 0x444444};
  app->useTrackColors = 1;
  seams.view.calls.clear();
  ASSERT_EQ(Import(Target::Editor, WriteWave("coloured.wav", 44100, 1, Staircase(44100, 1))), status::kDone);
  std::vector<std::string> colours;
  for (const std::string& call : seams.view.calls) {
    // An rfind from position 0 tests whether the call starts with SetEditorColors.
    if (call.rfind("SetEditorColors", 0) == 0) colours.push_back(call);
  }
  // Exactly one colour call is made, and it uses the independent audio's set.
  EXPECT_EQ(colours, std::vector<std::string>{"SetEditorColors(111111,222222,333333,444444)"});
}

TEST_F(ImportTest, TheLoopBankTakesThirtySecondsAndThirtyTwoLoops) {
  // 1323000 frames are exactly 30 s at 44100 Hz, the longest audio the bank accepts.
  const std::string exact = WriteWave("Thirty Seconds.wav", 44100, 1, Constant(1323000, 1, 100, 0));
  ASSERT_EQ(Import(Target::LoopBank, exact), status::kDone);
  std::shared_ptr<CAudioLoop> loop;
  ASSERT_EQ(app->loopBank.FindLoop(0, &loop), 1);
  // The title is the file name without its extension.
  EXPECT_EQ(loop->GetTitle(), "Thirty Seconds");
  EXPECT_EQ(loop->GetMeasures(), 15);
  EXPECT_EQ(loop->GetColors().waveformFill, app->config.colorSets[25].waveformFill);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationAddLoop);

  const size_t files = TempAudio().size();
  // One frame over 30 s is refused.
  EXPECT_EQ(Import(Target::LoopBank, WriteWave("more.wav", 44100, 1, Constant(1323001, 1, 100, 0)),
                   "Cannot load loop file.  Imported audio length is greater than the 30 seconds limit."),
            status::kNothingDone);
  // The refused import leaves no new temporary file behind.
  EXPECT_EQ(TempAudio().size(), files);

  while (app->loopBank.GetCount() < 32) app->loopBank.AddLoop(std::make_shared<CAudioLoop>());
  seams.ui.ExpectBox("Maximum number of loops has been reached.");
  // No file request is expected, so the limit is checked before any file is asked for.
  EXPECT_EQ(app->ImportAudioToLoopBank(), status::kNothingDone);
}

}  // namespace
}  // namespace tessiro::test
